/*
 * Paints the cursors, the logo, the program icon and the button pictures with QPainter. The logo
 * is drawn in key colours without smoothing, and recolourToSystem later swaps exact matches of
 * those keys for palette colours, so a blended pixel would be missed. The icon and the button
 * pictures are laid out on a small fixed grid, smoothed, and scaled to the size asked for.
 */
#include "ui/artwork.hpp"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <array>
#include <cmath>
#include <vector>

#include "suite_program_icon.hpp"

namespace velmora {

namespace {

// Side of the square cursor picture. The arrow and the sign beside it use fixed coordinates up to
// about 28, so a smaller picture would cut the sign off.
constexpr int kCursorSize = 32;

// The pointer all three cursors share, tip at (0, 0).
void drawArrow(QPainter& p) {
    const QPolygon arrow({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

// The small square beside the arrow that carries the cursor's sign.
void drawBadge(QPainter& p, bool plus) {
    // In Qt this rectangle has right() 25 and center() 19, while its outline is drawn from 13 to
    // 26. The added 1 puts the bar at 20, where a pen two pixels wide covers rows 19 and 20, the
    // middle of the box.
    const QRect box(13, 13, 13, 13);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(box.left() + 3, box.center().y() + 1, box.right() - 2, box.center().y() + 1);
    // The same bar drawn upright turns the minus into a plus.
    if (plus) p.drawLine(box.center().x() + 1, box.top() + 3, box.center().x() + 1, box.bottom() - 2);
}

// A red circle with a slash: the value cannot be changed.
void drawRefusal(QPainter& p) {
    const QRect ring(13, 13, 14, 14);
    // Smoothing stays on for this painter, so the sign has to be drawn after the arrow, which
    // keeps its hard edges.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(200, 0, 0), 2.5));
    p.drawEllipse(ring);
    p.drawLine(QPointF(ring.left() + 3.5, ring.bottom() - 2.5), QPointF(ring.right() - 2.5, ring.top() + 3.5));
}

// Eight-bit-per-channel colour of a pixel without its alpha.
QRgb opaque(QRgb pixel) { return pixel | 0xFF000000u; }

QFont logoFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    // Sized in pixels and not in points, so the logo comes out the same whatever the resolution of
    // the screen.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Whole pixels of the key colours only, so that every letter is re-coloured.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The logo font at `pixelSize`, made smaller until `text` fits `width`.
QFont fittingFont(int pixelSize, bool bold, const QString& text, int width) {
    // Shrinks one pixel at a time and measures again after each change. It stops at 8 pixels, so a
    // very long text can still be wider than the space given.
    QFont font = logoFont(pixelSize, bold);
    while (pixelSize > 8 && QFontMetrics(font).horizontalAdvance(text) > width) font.setPixelSize(--pixelSize);
    return font;
}

// A ball of white hexagons and black pentagons seen from the front, with a
// shadow on the pitch.
void drawBall(QPainter& p, QPoint centre, int radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kLogoKeyShadow));
    // Painted before the ball, which then covers the top of it. For a radius of 70 the shadow is
    // centred 14 to the right and 81 below, and is 14 high on either side of its centre.
    p.drawEllipse(QPoint(centre.x() + radius / 5, centre.y() + radius + radius / 6), radius, radius / 5);

    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(kLogoKeyText), 2));
    p.drawEllipse(centre, radius, radius);

    auto pentagon = [&](QPointF c, double r, double turn) {
        QPolygonF shape;
        for (int i = 0; i < 5; ++i) {
            // Subtracting a quarter turn puts the first corner straight up when turn is 0, because
            // y grows downwards. The others follow clockwise, 72 degrees apart.
            const double a = turn + i * 2.0 * M_PI / 5.0 - M_PI / 2.0;
            shape << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
        return shape;
    };
    const double r = radius;
    const QPointF c(centre);
    p.setBrush(QColor(kLogoKeyText));
    p.setPen(QPen(QColor(kLogoKeyText), 1));
    const QPolygonF middle = pentagon(c, r * 0.28, 0.0);
    p.drawPolygon(middle);
    // The seams from the middle patch outwards, each ending in a part of a
    // neighbouring patch cut by the ball's outline.
    QPainterPath ball;
    // One pixel less than the ball, so that the neighbouring patches are cut off at the outline
    // instead of spilling over it.
    ball.addEllipse(c, r - 1, r - 1);
    p.save();
    p.setClipPath(ball);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2.0 * M_PI / 5.0 - M_PI / 2.0;
        // Corner i of the middle patch lies in the direction a, as both use the same angles, so
        // the seam runs straight outwards.
        const QPointF corner = middle[i];
        const QPointF outer(c.x() + r * 0.78 * std::cos(a), c.y() + r * 0.78 * std::sin(a));
        p.setPen(QPen(QColor(kLogoKeyText), 2));
        p.drawLine(corner, outer);
        p.setPen(QPen(QColor(kLogoKeyText), 1));
        // The centre lies just outside the ball, at 1.02 radii, so the clip leaves only the inner
        // part. The turn makes one corner point at the middle of the ball; it reaches in to 1.02 -
        // 0.30 = 0.72 radii, past the end of the seam at 0.78, so the two join.
        p.drawPolygon(pentagon(QPointF(c.x() + r * 1.02 * std::cos(a), c.y() + r * 1.02 * std::sin(a)), r * 0.3,
                               a + M_PI / 2.0 + M_PI / 5.0));
        // Halfway to the next patch, 36 degrees on, where the closing seam meets the outline.
        const double b = a + M_PI / 5.0;
        p.setPen(QPen(QColor(kLogoKeyText), 2));
        p.drawLine(outer, QPointF(c.x() + r * std::cos(b), c.y() + r * std::sin(b)));
    }
    // Lifts the clip again; without this the caller's lettering would be cut to the ball.
    p.restore();
}

// Letters raised from the face: highlight above and left, shadow below and
// right, the letters themselves in the text colour.
void drawRaisedText(QPainter& p, const QRect& box, int flags, const QString& text) {
    // The order matters: highlight and shadow go first, so that the letters drawn last cover them
    // and only the edges show.
    p.setPen(QColor(kLogoKeyHighlight));
    p.drawText(box.translated(-2, -2), flags, text);
    p.setPen(QColor(kLogoKeyShadow));
    p.drawText(box.translated(3, 3), flags, text);
    p.setPen(QColor(kLogoKeyText));
    p.drawText(box, flags, text);
}

}  // namespace

QCursor drawValueCursor(int number) {
    // A number that is none of the three value cursors gets the ordinary arrow.
    if (number != crInc && number != crDec && number != crNoChange) return QCursor(Qt::ArrowCursor);
    QPixmap picture(kCursorSize, kCursorSize);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is handed to the cursor.
        QPainter p(&picture);
        drawArrow(p);
        if (number == crNoChange) {
            drawRefusal(p);
        } else {
            drawBadge(p, number == crInc);
        }
    }
    // The hot spot has to match the tip of the arrow, which is drawn at (0, 0).
    return QCursor(picture, 0, 0);
}

// Takes the Active group throughout, so the colours do not depend on whether a window has the
// focus. The values are given by position: text, face, shadow, highlight.
SystemColours SystemColours::of(const QPalette& palette) {
    return {palette.color(QPalette::Active, QPalette::ButtonText), palette.color(QPalette::Active, QPalette::Button),
            palette.color(QPalette::Active, QPalette::Dark), palette.color(QPalette::Active, QPalette::Light)};
}

QImage recolourToSystem(const QImage& source, const SystemColours& colours) {
    // With 32 bits to a pixel each line can be read as an array of QRgb.
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    // Keys and replacements are matched by index, so both lists must keep the same order.
    const std::array<QRgb, 4> keys = {kLogoKeyText, kLogoKeyFace, kLogoKeyShadow, kLogoKeyHighlight};
    const std::array<QRgb, 4> replacements = {colours.ButtonText.rgb(), colours.ButtonFace.rgb(),
                                              colours.ButtonShadow.rgb(), colours.ButtonHighlight.rgb()};
    // The masks first, from the picture as it came: which key each pixel held.
    const int width = image.width();
    const int height = image.height();
    // Holds the index of the key for each pixel; -1 means no key, and such a pixel keeps its
    // colour.
    std::vector<signed char> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                // The top byte is forced to FF before comparing, so its content in the picture
                // cannot spoil a match.
                if (opaque(line[x]) == keys[k]) {
                    mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                        static_cast<signed char>(k);
                    break;
                }
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        // Asking for a writable line makes Qt detach shared pixels, so the source picture stays
        // unchanged.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const signed char k =
                mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            if (k >= 0) line[x] = replacements[static_cast<std::size_t>(k)];
        }
    }
    return image;
}

QImage drawLogo(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kLogoKeyFace);
    QPainter p(&image);
    const int w = size.width();
    const int h = size.height();

    // Pitch markings behind everything: halfway line and centre circle.
    p.setPen(QPen(QColor(kLogoKeyHighlight), 1));
    p.setBrush(Qt::NoBrush);
    // Three tenths of the height, but at most 70: a height of 200 gives 60, one of 300 would give
    // 90 and is held at 70.
    const int ballRadius = std::min(h * 3 / 10, 70);
    // The centre circle is 22 wider than the ball, so an offset of 36 leaves it 14 pixels from the
    // left edge.
    const QPoint ballCentre(ballRadius + 36, h / 2 - 6);
    p.drawEllipse(ballCentre, ballRadius + 22, ballRadius + 22);
    p.drawLine(ballCentre.x(), 0, ballCentre.x(), h);
    // The same lines again, one pixel down and to the right in the shadow colour, make the
    // markings look engraved.
    p.setPen(QPen(QColor(kLogoKeyShadow), 1));
    p.drawEllipse(ballCentre + QPoint(1, 1), ballRadius + 22, ballRadius + 22);
    p.drawLine(ballCentre.x() + 1, 0, ballCentre.x() + 1, h);

    p.setRenderHint(QPainter::Antialiasing, false);
    drawBall(p, ballCentre, ballRadius);

    // Starts 40 beyond the ball and so 18 beyond the centre circle; the width keeps 12 pixels free
    // at the right.
    const int textLeft = ballCentre.x() + ballRadius + 40;
    const int textWidth = w - textLeft - 12;
    // The box ends at h / 2 + 9, and the title sits on its bottom edge, so a smaller font keeps
    // its distance to the lines below. Those start at h / 2 + 17 and h / 2 + 45, and the first is
    // 26 high, so they do not overlap.
    const QRect title(textLeft, h / 2 - 74, textWidth, 84);
    p.setFont(fittingFont(64, true, QStringLiteral("VELMORA"), textWidth));
    drawRaisedText(p, title, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("VELMORA"));

    const QString game = QStringLiteral("Championship Manager 2");
    p.setFont(fittingFont(20, true, game, textWidth));
    p.setPen(QColor(kLogoKeyText));
    p.drawText(QRect(textLeft + 2, title.bottom() + 8, textWidth, 26), Qt::AlignLeft | Qt::AlignVCenter, game);
    const QString edition = QStringLiteral("Saved game editor \u00b7 Enhanced edition \u00b7 97/98");
    p.setFont(fittingFont(13, false, edition, textWidth));
    p.setPen(QColor(kLogoKeyShadow));
    p.drawText(QRect(textLeft + 2, title.bottom() + 36, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, edition);

    // A raised edge around the whole picture.
    p.setPen(QColor(kLogoKeyHighlight));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(QColor(kLogoKeyShadow));
    // Drawn after the light edges, so the two corners they share end up in the shadow colour.
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    return image;
}

QPixmap drawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates are on a 32 x 32 grid, pen widths included: at size 16 a pen of
    // 1.2 is 0.6 pixels wide.
    p.scale(size / 32.0, size / 32.0);
    // The pitch with its centre line and circle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 139, 34));
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 5, 5);
    p.setPen(QPen(QColor(230, 245, 230), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(16, 1.5), QPointF(16, 30.5));
    p.drawEllipse(QPointF(16, 16), 11, 11);
    // The ball: white with a dark patch in the middle and five around it.
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 8.5, 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    const auto patch = [&p](QPointF centre, double radius) {
        QPolygonF pentagon;
        for (int i = 0; i < 5; ++i) {
            const double angle = -M_PI / 2 + i * 2 * M_PI / 5;
            pentagon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
        p.drawPolygon(pentagon);
    };
    patch(QPointF(16, 16), 3.2);
    for (int i = 0; i < 5; ++i) {
        const double angle = -M_PI / 2 + i * 2 * M_PI / 5;
        // The centres lie at 7.6 on a ball of radius 8.5, so the small patches sit at its rim.
        patch(QPointF(16 + 7.6 * std::cos(angle), 16 + 7.6 * std::sin(angle)), 1.6);
    }
    // The painter has to finish before the image is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(image);
}

// Passes on the drawing function and not a finished picture, along with the sizes 16, 32 and 48.
QIcon programIcon() { return suite::iconAtSizes({16, 32, 48}, drawProgramIcon); }

QPixmap drawButtonPicture(ButtonPicture picture, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16 x 16 grid and scaled to the size asked for.
    p.scale(size / 16.0, size / 16.0);
    const QColor outline(32, 32, 32);
    // A value that matches no case would leave the picture fully transparent.
    switch (picture) {
        case ButtonPicture::Search:
            p.setPen(QPen(outline, 1.5));
            p.setBrush(QColor(200, 228, 255));
            p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
            // The handle comes after the lens, so its round end covers the rim where they meet.
            p.setPen(QPen(QColor(96, 64, 32), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
            break;
        case ButtonPicture::Team: {
            QPolygonF shirt;
            // Ten corners, mirrored about x = 8, where the white stripe runs; drawPolygon closes
            // the outline.
            shirt << QPointF(5, 1.5) << QPointF(11, 1.5) << QPointF(15, 5) << QPointF(13, 7.5) << QPointF(11.5, 6.5)
                  << QPointF(11.5, 14.5) << QPointF(4.5, 14.5) << QPointF(4.5, 6.5) << QPointF(3, 7.5)
                  << QPointF(1, 5);
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(200, 32, 32));
            p.drawPolygon(shirt);
            p.setPen(QPen(Qt::white, 1.5));
            p.drawLine(QPointF(8, 4), QPointF(8, 13));
            break;
        }
        case ButtonPicture::Fix:
            p.setPen(QPen(outline, 1));
            p.setBrush(Qt::white);
            // Starting at 0.5 with a side of 15 keeps the whole width of the pen within the 16 x
            // 16 grid.
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(208, 0, 0));
            // The two bars of the cross, 4 by 11 and 11 by 4, share the centre (8, 8).
            p.drawRect(QRectF(6, 2.5, 4, 11));
            p.drawRect(QRectF(2.5, 6, 11, 4));
            break;
        case ButtonPicture::Recruit: {
            QPolygonF arrow;
            // Starts at the tip on the left, (1, 8); the shaft runs from y 5 to 11 out to the
            // right.
            arrow << QPointF(1, 8) << QPointF(8, 1.5) << QPointF(8, 5) << QPointF(15, 5) << QPointF(15, 11)
                  << QPointF(8, 11) << QPointF(8, 14.5);
            p.setPen(QPen(outline, 1));
            p.setBrush(QColor(0, 128, 0));
            p.drawPolygon(arrow);
            break;
        }
    }
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace velmora
