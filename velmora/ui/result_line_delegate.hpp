#pragma once
// The rows of the search page's result lists: the line as the style draws
// an item's text, and beside it, dimmed and against the right edge, what
// tells it apart from lines of the same name (the row's tool tip text), cut
// with "..." where it does not fit and left out where not even "..." fits.

#include <QFont>
#include <QStyledItemDelegate>

#include <optional>

namespace velmora {

class ResultLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Draws an item of one plain line as Qt's common item drawing (the
    // Fusion and Windows styles) draws it, the line laid out once instead
    // of the several times that drawing lays it out; gives the width of
    // the line, or nothing, having drawn nothing, for an item it leaves to
    // the style (another style, a line cut short or of several lines).
    static std::optional<int> paintPlainItem(QPainter* painter, const QStyleOptionViewItem& item);
    void paintHint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   int lineWidth) const;
    // The width of "..." in `font`, measured again only for another font.
    int ellipsisWidth(const QFont& font) const;

    mutable QFont ellipsisFont_;
    mutable int ellipsisWidth_ = -1;
};

}  // namespace velmora
