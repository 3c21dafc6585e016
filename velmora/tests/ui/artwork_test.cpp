// The logo's re-colouring to the system's 3-D colours.

#include "ui/artwork.hpp"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

TEST(Artwork, EachKeyColourIsReplacedOnceByTheMasksOfTheOriginal) {
    // One pixel of each key colour and one of another colour.
    QImage logo(5, 1, QImage::Format_RGB32);
    logo.setPixel(0, 0, kLogoKeyText);
    logo.setPixel(1, 0, kLogoKeyFace);
    logo.setPixel(2, 0, kLogoKeyShadow);
    logo.setPixel(3, 0, kLogoKeyHighlight);
    logo.setPixel(4, 0, qRgb(0, 128, 1));
    // Each replacement is itself a key colour: replacing one mask after the
    // other would carry the text pixel on to the highlight colour.
    const SystemColours chained{QColor(kLogoKeyFace), QColor(kLogoKeyShadow), QColor(kLogoKeyHighlight),
                                QColor(250, 250, 250)};
    const QImage shown = recolourToSystem(logo, chained);
    EXPECT_EQ(shown.pixel(0, 0), kLogoKeyFace);
    EXPECT_EQ(shown.pixel(1, 0), kLogoKeyShadow);
    EXPECT_EQ(shown.pixel(2, 0), kLogoKeyHighlight);
    EXPECT_EQ(shown.pixel(3, 0), qRgb(250, 250, 250));
    EXPECT_EQ(shown.pixel(4, 0), qRgb(0, 128, 1));
}

TEST(Artwork, TheDrawnLogoTakesThePalettesColours) {
    const QImage logo = drawLogo(QSize(620, 228));
    QPalette palette;
    palette.setColor(QPalette::ButtonText, QColor(1, 2, 3));
    palette.setColor(QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Dark, QColor(7, 8, 9));
    palette.setColor(QPalette::Light, QColor(10, 11, 12));
    const QImage shown = recolourToSystem(logo, SystemColours::of(palette));
    std::map<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++counts[shown.pixel(x, y) | 0xFF000000u];
    // All four system colours appear, and no key colour is left.
    for (const QColor& c : {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(10, 11, 12)})
        EXPECT_GT(counts[c.rgb()], 0) << c.name().toStdString();
    for (QRgb key : {kLogoKeyText, kLogoKeyFace, kLogoKeyShadow, kLogoKeyHighlight}) EXPECT_EQ(counts[key], 0);
}

}  // namespace
}  // namespace velmora
