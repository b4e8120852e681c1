/*
 * Paints the parcel list as a paged text table. The cells come ready as strings, and each shown
 * column is looked up by name to find its place in a row; the totals are turned into lines of text
 * as well. Only then is the number of pages known, which the title on each page needs. Painting
 * runs through the rows and then the totals with two counters that carry on from page to page,
 * while y starts again at the top of each.
 */
#include "picture/parcel_table.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace zav::picture {
namespace {

// The columns of the parcel list shown in the table, with their share of the page's width.
struct Column {
  const char* name;   // in the list of parcels
  const char* title;  // over the column
  double share;
  bool number;
};
// The shares add up to 1, so the columns fill the page's width; widening one means narrowing
// another.
constexpr Column kColumns[] = {
    {"handle", "handle", 0.06, false},
    {"kind", "kind", 0.08, false},
    {"vertices", "vertices", 0.05, true},
    {"closed", "closed", 0.05, false},
    {"gross_area", "gross area", 0.08, true},
    {"deductions", "deducted", 0.05, true},
    {"deducted_area", "deducted area", 0.08, true},
    {"marked", "marked", 0.05, true},
    {"marked_touching", "touching", 0.05, true},
    {"labels", "labels", 0.04, true},
    {"net_area", "net area", 0.07, true},
    {"value_written", "value written", 0.09, false},
    {"status", "status", 0.15, false},
    {"label_texts", "label texts", 0.10, false},
};
constexpr double kRowsPerPage = 60;


}  // namespace

void PaintParcelTable(QPainter& painter, QPagedPaintDevice& device, const parcels::ParcelList& list,
                      const QString& title) {
  const std::vector<std::string> names = parcels::ParcelColumns();
  std::vector<std::size_t> at;  // index of each shown column in the list's cells
  // Each name in kColumns must be one of ParcelColumns(), because a name not found gives
  // names.size(), one past the last column.
  for (const Column& c : kColumns) at.push_back(std::find(names.begin(), names.end(), c.name) - names.begin());
  const std::vector<std::vector<std::string>> rows = parcels::ParcelCells(list);

  const QRectF page(0, 0, device.width(), device.height());
  // The four lines beyond the rows make room for the header and the gap: the column titles end at
  // 2.5 lines, sixty rows at 62.5, and the blank line before the totals brings that to 63.5 of 64.
  const double line = page.height() / (kRowsPerPage + 4);
  QFont font("DejaVu Sans");
  // QFont takes only pixel sizes above zero, hence the floor of 1 on a very small device.
  font.setPixelSize(std::max(1, static_cast<int>(line * 0.55)));
  QFont bold = font;
  bold.setBold(true);
  const QFontMetricsF metrics(font, &device);

  std::vector<std::string> totals;
  const parcels::ParcelTotals& t = list.totals;
  totals.push_back("outlines: " + std::to_string(list.parcels.size()));
  for (int s = 0; s < parcels::kStatusCount; ++s)
    if (t.status_counts[s] > 0)
      totals.push_back(std::string("  ") + parcels::StatusName(static_cast<parcels::ParcelStatus>(s)) + ": " +
                       std::to_string(t.status_counts[s]));
  totals.push_back("gross area of the outlines with a polygon: " + parcels::AreaText(t.gross_area, list.decimals));
  totals.push_back("deductions subtracted: " + parcels::AreaText(t.subtracted_area, list.decimals));
  totals.push_back("sum of the values written: " + parcels::AreaText(t.written_area, list.decimals));
  totals.push_back("labels inside no outline: " + std::to_string(list.stray_labels.size()));

  const auto per_page = static_cast<std::size_t>(kRowsPerPage);
  const std::size_t lines = rows.size() + 1 + totals.size();
  // Rounded up: 130 rows and 6 totals make 137 lines, and (137 + 59) / 60 gives 3 pages. There is
  // at least one page, since five of the totals are there even for an empty list.
  const std::size_t pages = (lines + per_page - 1) / per_page;
  std::size_t row = 0, total = 0;
  for (std::size_t p = 0; p < pages; ++p) {
    device.newPage();
    double y = line;
    painter.setPen(Qt::black);
    painter.setFont(bold);
    painter.drawText(QPointF(0, y), QString("%1: parcels (page %2 of %3)").arg(title).arg(p + 1).arg(pages));
    y += line * 1.5;
    double x = 0;
    for (const Column& c : kColumns) {
      painter.drawText(QRectF(x, y - line, c.share * page.width() - line * 0.2, line),
                       (c.number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, c.title);
      x += c.share * page.width();
    }
    painter.drawLine(QPointF(0, y + line * 0.1), QPointF(page.width(), y + line * 0.1));
    painter.setFont(font);
    for (std::size_t n = 0; n < per_page && (row < rows.size() || total < totals.size()); ++n) {
      y += line;
      if (row < rows.size()) {
        x = 0;
        for (std::size_t c = 0; c < std::size(kColumns); ++c) {
          const double width = kColumns[c].share * page.width() - line * 0.2;
          const QString cell = metrics.elidedText(QString::fromStdString(rows[row][at[c]]), Qt::ElideRight, width);
          painter.drawText(QRectF(x, y - line, width, line),
                           (kColumns[c].number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, cell);
          x += kColumns[c].share * page.width();
        }
        if (++row == rows.size()) y += line;  // a blank line before the totals
      } else {
        painter.setFont(total == 0 ? bold : font);
        painter.drawText(QPointF(0, y - line * 0.3), QString::fromStdString(totals[total++]));
      }
    }
  }
}

}  // namespace zav::picture
