/*
 * Ties the drawing file, its view, the embedded editor and the component that owns the dialog into
 * one window. Opening goes through OpenFile to Adopt, which swaps the drawing and everything that
 * refers to it; a run started in the dialog comes back through the callback given to the component
 * and ends in RunStart, which rebuilds the picture and the parcel table. Picture, result and
 * drawing refer to one another by plain reference, so they must be released in that order. While a
 * pick is waiting, picking_ locks the menu actions that could replace or save the drawing.
 */
#include "desktop/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <exception>
#include <functional>

#include "desktop/drawing_document.h"
#include "desktop/drawing_view.h"
#include "dxf/atomic_file.h"
#include "embedded/visual_lisp.h"
#include "host/visual_lisp_bridge.h"
#include "app/app_command.h"
#include "host/shared_references.h"
#include "picture/picture_file.h"
#include "run/run_loop.h"
#include "run/run_outcome.h"

namespace zav::desktop {
namespace {

// Strings from the other modules are read as UTF-8, with their length passed so that a zero byte
// does not cut them short. PathOf is the way back for names chosen in a file dialog.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString Q(const std::filesystem::path& path) { return Q(path.string()); }
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toUtf8().toStdString()); }

const char* kProgram = "parzello-gui";
const char* kDxfFilter = "DXF-Zeichnungen (*.dxf *.DXF)";

}  // namespace

MainWindow::MainWindow(const std::filesystem::path& settings_file)
    : store_(settings_file), editor_(embedded::Application::Create()) {
  embedded::RegisterVisualLisp(*editor_);
  component_ = std::make_unique<zav::Application>(
      toolkit_, store_,
      [this](host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
             const RunParameters& parameters) { RunStart(document, application, parameters); });
  toolkit_.SetFailureSink([this](const std::string& text) { ShowProblem("Fehler im Dialog", text); });

  view_ = new DrawingView(this);
  setCentralWidget(view_);
  status_ = new QLabel(this);
  statusBar()->addWidget(status_, 1);
  view_->SetStatusSink([this](const QString& text) { status_->setText(text); });

  command_line_ = new QPlainTextEdit(this);
  command_line_->setReadOnly(true);
  // Older lines drop out beyond 500, so CommandLineText returns at most the last 500.
  command_line_->setMaximumBlockCount(500);
  command_line_->setObjectName("command_line");
  auto* command_dock = new QDockWidget("Befehlszeile", this);
  command_dock->setObjectName("command_dock");
  command_dock->setWidget(command_line_);
  // Without the closable feature the user can move or float the command line but not close it, so
  // prompts keep their place. The parcel dock keeps Qt's default features and can be closed.
  command_dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::BottomDockWidgetArea, command_dock);

  parcel_table_ = new QTableWidget(this);
  parcel_table_->setObjectName("parcels");
  parcel_table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  parcel_table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* parcel_dock = new QDockWidget("Parzellen des letzten Laufs", this);
  parcel_dock->setObjectName("parcel_dock");
  parcel_dock->setWidget(parcel_table_);
  addDockWidget(Qt::RightDockWidgetArea, parcel_dock);
  // A row of the list shows its parcel in the view.
  connect(parcel_table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // The row number is used directly as index into result_->parcels, so the table must keep that
    // order; turning on sorting in the widget would show the wrong parcel.
    if (!result_ || row < 0 || static_cast<size_t>(row) >= result_->parcels.size()) return;
    const auto& entity = result_->parcels[static_cast<size_t>(row)].entity;
    if (!entity || !document_) return;
    if (auto box = document_->Drawing()->Extents(*entity)) {
      // A fifth of the longer side is added all round: a parcel 50 wide and 30 high gets a margin
      // of 10 and is shown in a view of 70 by 50.
      const double margin = std::max(box->max[0] - box->min[0], box->max[1] - box->min[1]) * 0.2;
      view_->SetView({box->min[0] - margin, box->min[1] - margin, box->max[0] + margin, box->max[1] + margin});
    }
  });

  // The session ending closes the dialog as the system, not as the user.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { toolkit_.SetSystemClosing(true); });
  // The menus come before UpdateTitle, which enables and disables the actions through pointers
  // that are still null until here.
  BuildMenus();
  UpdateTitle();
  resize(1400, 900);
  // A few lines of command line, a list wide enough for its first columns; the drawing the rest.
  resizeDocks({command_dock}, {110}, Qt::Vertical);
  resizeDocks({parcel_dock}, {380}, Qt::Horizontal);
}

MainWindow::~MainWindow() {
  // A pick still waiting is ended first, while the view, the editor and the component it reports
  // to all exist.
  view_->CancelPick();
  view_->SetPicture(nullptr);  // it refers to the drawing, which goes before the view
  // The component goes while the toolkit, the store and this window's callback are still alive.
  // The shared references below are not members, so they would otherwise outlast the window and
  // keep editor objects with them.
  component_.reset();
  CurrentDocument.reset();
  CurrentApplication.reset();
  ReleaseVLApplication();
}

// Actions kept in members are the ones UpdateTitle switches on and off. Quit is not kept and stays
// enabled even during a pick; closeEvent deals with that case.
void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&Datei");
  open_ = file->addAction("Ö&ffnen …", QKeySequence::Open, this, [this] { ChooseAndOpen(); });
  save_ = file->addAction("&Speichern", QKeySequence::Save, this, [this] { SaveFile(); });
  save_as_ = file->addAction("Speichern &unter …", QKeySequence::SaveAs, this, [this] { ChooseAndSaveAs(); });
  export_ = file->addAction("Bild &exportieren (PNG, SVG, PDF) …", this, [this] { ChooseAndExport(); });
  revert_ = file->addAction("&Zurück zur gespeicherten Datei", this, [this] {
    // The question appears only if there are changes to lose; an unmodified drawing is read again
    // at once.
    if (document_ && (!document_->Modified() ||
                      QMessageBox::question(this, kProgram, "Alle Änderungen seit dem letzten Speichern verwerfen?") ==
                          QMessageBox::Yes)) {
      RevertToFile();
    }
  });
  file->addSeparator();
  file->addAction("&Beenden", QKeySequence::Quit, this, [this] { close(); });

  QMenu* view = menuBar()->addMenu("&Ansicht");
  extents_ = view->addAction("&Alles zeigen", this, [this] { view_->ZoomExtents(); });
  extents_->setShortcut(Qt::Key_Home);

  QMenu* job = menuBar()->addMenu("&Parzello");
  dialog_ = job->addAction("&Flächen eintragen (F_MAIN) …", this, [this] { ShowDialog(); });
}

void MainWindow::UpdateTitle() {
  const bool open = document_ != nullptr;
  // The editor's caption is the window's title, so that the dialog finds this window by it.
  const std::string title =
      open ? std::string(kProgram) + " - " + document_->Path().filename().string() + "[*]" : std::string(kProgram);
  editor_->SetCaption(title);
  // Qt shows the [*] in the title as a modified mark when setWindowModified is true and hides it
  // otherwise. Editor caption and window title get the same string, for example "parzello-gui -
  // plan.dxf[*]", and have to be changed together.
  setWindowTitle(Q(title));
  setWindowModified(open && document_->Modified());
  // Called after each change of document_, its modified state or picking_, since this is the one
  // place where the actions follow them.
  for (QAction* action : {save_, save_as_, export_, revert_, dialog_, extents_}) action->setEnabled(open && !picking_);
  open_->setEnabled(!picking_);
}

void MainWindow::ShowProblem(const QString& what, const std::string& detail) {
  QMessageBox::critical(this, kProgram, what + "\n\n" + Q(detail));
}

// The file is read into a local first, so a failure leaves the present drawing, result and picture
// untouched. Unsaved changes are not asked about here; callers that need the question ask it
// before.
bool MainWindow::OpenFile(const std::filesystem::path& path) {
  std::unique_ptr<DrawingDocument> opened;
  try {
    opened = DrawingDocument::Open(path);
  } catch (const std::exception& failure) {
    ShowProblem("Die Zeichnung kann nicht geöffnet werden.", failure.what());
    return false;
  }
  Adopt(std::move(opened));
  return true;
}

void MainWindow::Adopt(std::unique_ptr<DrawingDocument> document) {
  view_->CancelPick();
  // The picture refers to the drawing and the result: it goes first.
  view_->SetPicture(nullptr);
  result_.reset();
  // The editor's document is closed while document_ still holds the drawing it was opened on; the
  // next line lets that drawing go.
  if (editor_document_) editor_->Close(editor_document_);
  document_ = std::move(document);
  editor_document_ = editor_->Open(document_->Drawing(), document_->Path().filename().string());
  editor_document_->SetPickSource([this](const std::string& prompt, bool) {
    // The prompt is already on the editor's command line, so it is shown before Pick, which
    // returns only when the pick is over. Events are still handled meanwhile, which is why the
    // actions have to be disabled.
    RefreshCommandLine();
    // No other drawing, no saving while the dialog waits for the pick.
    picking_ = true;
    UpdateTitle();
    const embedded::ScriptedPick pick = view_->Pick(prompt);
    picking_ = false;
    UpdateTitle();
    // The pick's message follows once the pick procedure has written it.
    QMetaObject::invokeMethod(this, [this] { RefreshCommandLine(); }, Qt::QueuedConnection);
    return pick;
  });
  // A dialog that is open works on the drawing now open.
  if (CurrentApplication) CurrentDocument = editor_document_;
  FillParcelTable();
  UpdateTitle();
  RefreshCommandLine();
  // Comes last because it draws from document_ and result_; the result is null here, so the new
  // drawing appears without parcel states.
  ShowDrawing();
}

// Drops changes without asking; the menu action puts the question first. If reading fails, the
// modified drawing stays open.
bool MainWindow::RevertToFile() {
  if (!document_) return false;
  return OpenFile(document_->Path());
}

// Shared by SaveFile and SaveFileAs, whose failures arrive as exceptions and leave here as a
// message and false. The title is refreshed on success because path and modified state may both
// have changed.
bool MainWindow::Saved(const std::function<void()>& save) {
  if (!document_) return false;
  try {
    save();
  } catch (const std::exception& failure) {
    ShowProblem("Die Zeichnung wurde nicht gespeichert; die Datei ist unverändert.", failure.what());
    return false;
  }
  UpdateTitle();
  return true;
}

bool MainWindow::SaveFile() {
  return Saved([&] { document_->Save(); });
}

bool MainWindow::SaveFileAs(const std::filesystem::path& path) {
  return Saved([&] { document_->SaveAs(path); });
}

bool MainWindow::ExportPicture(const std::filesystem::path& path) {
  if (!view_->Picture()) return false;
  const std::optional<picture::PictureFormat> format = picture::FormatOfPath(path);
  if (!format) {
    ShowProblem("Das Bild wurde nicht geschrieben.", "\"" + path.string() + "\": der Name endet nicht auf .png, .svg oder .pdf");
    return false;
  }
  try {
    // The whole picture is built in memory before the file is touched, so an error while drawing
    // it writes nothing.
    const std::string bytes =
        picture::PictureBytes(*view_->Picture(), *format, {2000, document_->Path().filename().string()});
    dxf::WriteFileAtomically(path, [&](const dxf::ByteSink& sink) { sink(bytes); });
  } catch (const std::exception& failure) {
    ShowProblem("Das Bild wurde nicht geschrieben.", failure.what());
    return false;
  }
  return true;
}

void MainWindow::ShowDialog() {
  if (!document_) return;
  // START_DLG creates the dialog; once it is held (even unloaded by Cancel) any other word
  // brings it back.
  const int16_t failure = component_->AppCommand(editor_, component_->DialogReference() ? "|SHOW|" : "|START_DLG|");
  if (failure != 0) ShowProblem("Der Dialog kann nicht geöffnet werden.", "Fehler " + std::to_string(failure));
}

// Reached from the dialog through the callback set in the constructor.
void MainWindow::RunStart(host::HostDocument& document, const std::shared_ptr<host::HostApplication>& application,
                          const RunParameters& parameters) {
  // The recorder keeps a pointer to the checks, so they are declared first and destroyed after it.
  parcels::DrawingChecks checks(*document_->Drawing());
  RunRecorder recorder(parameters, 1.0, &checks);
  QApplication::setOverrideCursor(Qt::WaitCursor);  // a large map takes a second or two
  ProcessOutlines(document, application, parameters, &recorder);
  QApplication::restoreOverrideCursor();
  if (!document_) return;
  auto list = std::make_unique<parcels::ParcelList>(
      parcels::BuildParcelList(*document_->Drawing(), recorder.TakeOutcome(), parameters));
  // The old picture refers to the old result: it goes before that does.
  view_->SetPicture(std::make_unique<picture::Picture>(*document_->Drawing(), list.get()));
  // The new picture already points to this list. Moving the unique_ptr changes only the owner, not
  // the list's address, so that pointer stays valid.
  result_ = std::move(list);
  // Set after each run, whether or not a label's text came out different.
  document_->MarkModified();
  FillParcelTable();
  UpdateTitle();
  RefreshCommandLine();
}

void MainWindow::ShowDrawing() {
  if (!document_) return;
  view_->SetPicture(std::make_unique<picture::Picture>(*document_->Drawing(), result_.get()));
  view_->ZoomExtents();
}

void MainWindow::FillParcelTable() {
  // clear() removes items and headers but keeps the table's size, so the counts are set to zero
  // separately. With no result the table ends up without rows and columns.
  parcel_table_->clear();
  parcel_table_->setRowCount(0);
  if (!result_) {
    parcel_table_->setColumnCount(0);
    return;
  }
  const std::vector<std::string> columns = parcels::ParcelColumns();
  const std::vector<std::vector<std::string>> cells = parcels::ParcelCells(*result_);
  // The column count has to be set before the headers, as Qt labels only columns that exist.
  parcel_table_->setColumnCount(static_cast<int>(columns.size()));
  QStringList headers;
  for (const std::string& column : columns) headers << Q(column);
  parcel_table_->setHorizontalHeaderLabels(headers);
  parcel_table_->setRowCount(static_cast<int>(cells.size()));
  for (size_t row = 0; row < cells.size(); ++row) {
    for (size_t column = 0; column < cells[row].size(); ++column) {
      // The table takes ownership of the item and deletes it on the next clear().
      parcel_table_->setItem(static_cast<int>(row), static_cast<int>(column), new QTableWidgetItem(Q(cells[row][column])));
    }
  }
  parcel_table_->resizeColumnsToContents();
}

std::string MainWindow::CommandLineText() const { return command_line_->toPlainText().toUtf8().toStdString(); }

QString MainWindow::StatusText() const { return status_->text(); }

void MainWindow::RefreshCommandLine() {
  QString text = editor_document_ ? Q(editor_document_->CommandLine()) : QString();
  // The text widget returns plain line feeds, so without this the comparison below would never
  // match a text with CR LF.
  text.replace("\r\n", "\n");
  // Setting the text again would lose the user's scroll position and selection, so an unchanged
  // text is left alone.
  if (command_line_->toPlainText() == text) return;
  command_line_->setPlainText(text);
  command_line_->moveCursor(QTextCursor::End);
}

void MainWindow::ChooseAndOpen() {
  if (!MayDiscardChanges()) return;
  const QString chosen = QFileDialog::getOpenFileName(this, "Zeichnung öffnen", QString(), kDxfFilter);
  // An empty name means the file dialog was cancelled. A dialog the component already holds is not
  // brought up again here; Adopt has pointed it to the new drawing.
  if (!chosen.isEmpty() && OpenFile(PathOf(chosen)) && !component_->DialogReference()) ShowDialog();
}

void MainWindow::ChooseAndSaveAs() {
  if (!document_) return;
  const QString chosen = QFileDialog::getSaveFileName(this, "Zeichnung speichern unter", Q(document_->Path()), kDxfFilter);
  if (!chosen.isEmpty()) SaveFileAs(PathOf(chosen));
}

void MainWindow::ChooseAndExport() {
  if (!document_) return;
  std::filesystem::path suggested = document_->Path();
  // Suggests plan.pdf for plan.dxf. The ending of the returned name decides the format in
  // ExportPicture; the filter selected in the dialog is not read.
  suggested.replace_extension(".pdf");
  const QString chosen = QFileDialog::getSaveFileName(this, "Bild exportieren", Q(suggested),
                                                      "PDF mit Parzellenliste (*.pdf);;PNG-Bild (*.png);;SVG (*.svg)");
  if (!chosen.isEmpty()) ExportPicture(PathOf(chosen));
}

bool MainWindow::MayDiscardChanges() {
  if (!document_ || !document_->Modified()) return true;
  const auto answer = QMessageBox::question(
      this, kProgram, "Die Zeichnung " + Q(document_->Path().filename()) + " wurde geändert. Änderungen speichern?",
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  // A failed save returns false, so the caller stops opening or closing and the changes stay in
  // the window.
  if (answer == QMessageBox::Save) return SaveFile();
  return answer == QMessageBox::Discard;
}

// The editor's quit event is fired only once the close is certain, because it unloads the dialog;
// a close refused during a pick or by Cancel leaves the dialog loaded.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (view_->Picking()) {  // the pick ends first; the dialog comes back
    view_->CancelPick();
    event->ignore();
    return;
  }
  if (!MayDiscardChanges()) {
    event->ignore();
    return;
  }
  // The drawing editor quitting: the dialog stores its values and position and unloads.
  editor_->FireBeginQuit();
  event->accept();
}

}  // namespace zav::desktop
