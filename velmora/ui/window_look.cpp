#include "ui/window_look.hpp"

#include <QApplication>
#include <QFontMetrics>

#include "model/settings.hpp"

namespace velmora {

namespace {

// The largest pixel size whose line height fits.
void fitLineHeight(QFont& font, int lineHeight) {
    int size = lineHeight;
    font.setPixelSize(size);
    while (size > 6 && QFontMetrics(font).height() > lineHeight) font.setPixelSize(--size);
}

}  // namespace

int colourDepthClass(int bitsPerPixel) {
    if (bitsPerPixel < 8) return 0;
    return bitsPerPixel == 8 ? 1 : 2;
}

QFont designFont(int lineHeight, bool bold) {
    QFont font;
    font.setFamilies({QString::fromLatin1(kDesignFontName.data(), static_cast<qsizetype>(kDesignFontName.size())),
                      QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    fitLineHeight(font, lineHeight);
    return font;
}

QFont withFamily(const QFont& font, const QString& family, int lineHeight) {
    QFont changed = font;
    changed.setFamilies({family});
    fitLineHeight(changed, lineHeight);
    return changed;
}

std::optional<QString> systemMessageFontFamily() {
    // Qt keeps the theme's message box font under this class name; without
    // one it hands back the general font.
    const QFont message = QApplication::font("QMessageBoxLabel");
    if (message == QApplication::font() || message.family().isEmpty()) return std::nullopt;
    return message.family();
}

}  // namespace velmora
