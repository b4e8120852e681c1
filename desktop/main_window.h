// The drawing's window of parzello-gui, standing where the drawing editor's window stands on
// Windows: the drawing view, the command line where the picks' prompts and messages appear, the
// list of parcels of the last run, and the file commands (open, save with the command's backup
// rule, save as, export of the picture, back to the file, quit). Beside it the dialog F_MAIN,
// built by the component's own command entry on the Qt toolkit, over the same embedded editor
// that the command line tool uses.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/qt_toolkit.h"
#include "embedded/editor.h"
#include "host/cad_host.h"
#include "embedded/file_settings_store.h"
#include "parcels/parcel_list.h"
#include "run/run_parameters.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace zav {
class Application;
}

namespace zav::desktop {

class DrawingDocument;
class DrawingView;

class MainWindow : public QMainWindow {
 public:
  // The dialog's settings live in `settings_file`.
  explicit MainWindow(const std::filesystem::path& settings_file);
  ~MainWindow() override;

  // Each reports a failure in a message box and returns false; nothing is lost then: the
  // drawing open before stays open, a file not written is as it was.
  bool OpenFile(const std::filesystem::path& path);
  bool SaveFile();
  bool SaveFileAs(const std::filesystem::path& path);
  bool ExportPicture(const std::filesystem::path& path);
  bool RevertToFile();
  // Opens the dialog F_MAIN beside the window, or brings it back.
  void ShowDialog();

  DrawingView& View() { return *view_; }
  DrawingDocument* Document() { return document_.get(); }
  embedded::Document* EditorDocument() { return editor_document_.get(); }
  zav::Application& Component() { return *component_; }
  const parcels::ParcelList* Result() const { return result_.get(); }
  QTableWidget& ParcelTable() { return *parcel_table_; }
  std::string CommandLineText() const;
  QString StatusText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void ChooseAndOpen();
  void ChooseAndSaveAs();
  void ChooseAndExport();
  // Asks about unsaved changes: true when the user saved them or let them go.
  bool MayDiscardChanges();
  void Adopt(std::unique_ptr<DrawingDocument> document);
  // Runs a save; a failure is shown, and nothing changes.
  bool Saved(const std::function<void()>& save);
  // START's run on the document the dialog found active, which is the open drawing's.
  void RunStart(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                const RunParameters& parameters);
  void ShowDrawing();  // a new picture of the drawing, zoomed to its extents
  void FillParcelTable();
  void RefreshCommandLine();
  void UpdateTitle();
  void ShowProblem(const QString& what, const std::string& detail);

  QtToolkit toolkit_;
  embedded::FileSettingsStore store_;
  std::shared_ptr<embedded::Application> editor_;
  std::unique_ptr<zav::Application> component_;
  std::unique_ptr<DrawingDocument> document_;
  std::shared_ptr<embedded::Document> editor_document_;
  std::unique_ptr<parcels::ParcelList> result_;

  DrawingView* view_ = nullptr;
  QPlainTextEdit* command_line_ = nullptr;
  QTableWidget* parcel_table_ = nullptr;
  QLabel* status_ = nullptr;
  bool picking_ = false;  // the dialog waits for a pick in the view
  QAction* open_ = nullptr;
  QAction* save_ = nullptr;
  QAction* save_as_ = nullptr;
  QAction* export_ = nullptr;
  QAction* revert_ = nullptr;
  QAction* dialog_ = nullptr;
  QAction* extents_ = nullptr;
};

}  // namespace zav::desktop
