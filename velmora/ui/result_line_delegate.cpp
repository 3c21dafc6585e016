/*
 * Paints a list row in two layers: the item's own line first, then a dimmed hint against the right
 * edge in whatever space is left. The quick path lays the text out once and hands back its width;
 * when it declines, the base class draws the item and the width is measured from the display text.
 * Both ways lead to the hint, whose room depends on that width. Everything that can make the quick
 * path decline is checked before the painter is touched, so the base class never draws over a
 * half-painted item.
 */
#include "ui/result_line_delegate.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <cstring>

namespace velmora {

namespace {

// The styles whose item drawing is Qt's common one: panel, text, focus
// frame, each from the style, the text laid out by the style's own rules.
bool drawsCommonItems(const QStyle& style) {
    // The match is on the exact class name, so a style sheet or a proxy style wrapped around
    // Fusion does not count and its items go to the base class.
    const char* name = style.metaObject()->className();
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

}  // namespace

void ResultLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    std::optional<int> lineWidth = paintPlainItem(painter, item);
    if (!lineWidth) {
        // The base class gets the untouched option, because it fills in its own copy from the
        // index.
        QStyledItemDelegate::paint(painter, option, index);
        lineWidth = QFontMetrics(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    }
    paintHint(painter, option, index, *lineWidth);
}

std::optional<int> ResultLineDelegate::paintPlainItem(QPainter* painter, const QStyleOptionViewItem& item) {
    const QWidget* widget = item.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    constexpr auto kOtherParts =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    // A check box, an icon, wrapping, right-to-left text or an open editor would each change the
    // text's place, which below is simply the whole item less its margins.
    if (style == nullptr || !drawsCommonItems(*style) || (item.features & kOtherParts) != 0 ||
        item.decorationPosition != QStyleOptionViewItem::Left || item.direction != Qt::LeftToRight ||
        (item.state & QStyle::State_Editing) != 0)
        return std::nullopt;

    // Without a check box or an icon the text takes the whole item, less
    // the style's margin on each side.
    const QRect textPlace = item.rect;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = textPlace.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(item.direction);
    textOption.setAlignment(QStyle::visualAlignment(item.direction, item.displayAlignment));
    QTextLayout layout(item.text, item.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    // With manual wrapping only a break in the text itself starts a second line. Such text, or a
    // line wider than its place that the style would cut, is left to the style; this is the last
    // point where declining is possible.
    const bool moreLines = layout.createLine().isValid();
    layout.endLayout();
    if (moreLines || (line.isValid() && line.naturalTextWidth() > textRect.width())) return std::nullopt;

    painter->save();
    painter->setClipRect(item.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
    QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && (item.state & QStyle::State_Active) == 0) group = QPalette::Inactive;
    const bool selected = (item.state & QStyle::State_Selected) != 0;
    if (!item.text.isEmpty()) {
        painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Centred in height as the style centres its text block.
        const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto, item.displayAlignment,
                                                layout.boundingRect().size().toSize(), textRect);
        // The x comes from textRect and not from the block, since the layout already aligns the
        // line within its full width; only the height has to be centred by hand.
        layout.draw(painter, QPointF(textRect.x(), block.top()));
    }
    if ((item.state & QStyle::State_HasFocus) != 0) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(item);
        focus.rect = textPlace;
        // Styles may draw the focus frame only for focus that came by keyboard, so the flag is set
        // to have it drawn.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup frameGroup =
            (item.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = item.palette.color(frameGroup, selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
    return line.isValid() ? qRound(line.horizontalAdvance()) : 0;
}

void ResultLineDelegate::paintHint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                   int lineWidth) const {
    const QString hint = index.data(Qt::ToolTipRole).toString();
    if (hint.isEmpty()) return;
    const QRect area = option.rect.adjusted(4, 0, -4, 0);
    // The 16 pixels keep the hint clear of the line. In an item 200 wide with a line of 100, the
    // area is 192 and the room 192 - 116 = 76.
    const int room = area.width() - (lineWidth + 16);
    if (room < ellipsisWidth(option.font)) return;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor dimmed = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    dimmed.setAlphaF(0.55f);
    painter->save();
    painter->setPen(dimmed);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(hint, Qt::ElideRight, room));
    painter->restore();
}

int ResultLineDelegate::ellipsisWidth(const QFont& font) const {
    // The width starts at -1, so the first call measures; later calls do so only when the font
    // differs from the one kept.
    if (ellipsisWidth_ < 0 || font != ellipsisFont_) {
        ellipsisFont_ = font;
        ellipsisWidth_ = QFontMetrics(font).horizontalAdvance(QStringLiteral("..."));
    }
    return ellipsisWidth_;
}

}  // namespace velmora
