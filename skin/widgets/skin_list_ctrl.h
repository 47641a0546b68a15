#pragma once
// The skinned report list: dark alternating rows, white on blue for the selection, and a header
// drawn from three bitmaps.

#include <QFont>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>
#include <filesystem>

namespace orvane::skin {

class CSkinHeaderCtrl final : public QHeaderView {
  public:
    explicit CSkinHeaderCtrl(QWidget* parent = nullptr);

    // Right edge (230), left edge (231) and fill (232), each 22 pixels high.
    void SetBitmaps(QPixmap right_edge, QPixmap left_edge, QPixmap fill);
    // Loads "header_230.png", "header_231.png" and "header_232.png" from the skin folder;
    // missing ones leave a plain header.
    void LoadBitmaps(const std::filesystem::path& skin_folder);
    // The font of the column titles; a dialog sizes its columns to titles with it.
    static QFont TextFont();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logical_index) const override;
    QSize sizeHint() const override;

  private:
    QPixmap rightEdge_, leftEdge_, fill_;
};

class CSkinListCtrl final : public QTreeWidget {
  public:
    explicit CSkinListCtrl(QWidget* parent = nullptr);

    CSkinHeaderCtrl* Header() const { return header_; }
    void SetTextColor(const QColor& color);

    struct RowColors {
        QColor text;
        QColor background;
    };
    // The colours of a row: white on blue when selected, else the text colour on 0x454545
    // (even rows) or 0x3B3B3B (odd rows).
    RowColors ColorsOfRow(int row, bool selected) const;

    static QColor ListBackground();

  private:
    CSkinHeaderCtrl* header_;
    QColor textColor_ = Qt::white;
};

}  // namespace orvane::skin
