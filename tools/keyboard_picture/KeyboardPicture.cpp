#include "KeyboardPicture.h"

#include "devices/keyboard/KeyboardKeyMap.h"
#include "devices/light/KeyboardTables.h"

#include <algorithm>

namespace keyboard_picture {

const std::vector<WideKey>& WideKeys() {
    static const std::vector<WideKey> keys = {
        {108, 5, 5},   // Space
        {107, 3, 2},   // left Alt
        {112, 14, 2},  // right Ctrl
        {95, 14, 2},   // right Shift
        {116, 19, 2},  // numpad 0
    };
    return keys;
}

std::vector<PlacedKey> PlaceKeys(const Geometry& g) {
    const auto& ui = devices::keyboard::UiKeyTable();
    std::vector<PlacedKey> placed;
    for (int key = 0; key < devices::keyboard::kUiKeyCount; ++key) {
        if (!ui[std::size_t(key)].present)
            continue;
        const light::KeyCell cell = light::CellOfKey(key);
        if (cell.column < 0)
            continue;  // not on the matrix: no cell to draw it in
        PlacedKey p{key, cell.column, cell.row, 1, {}};
        for (const WideKey& w : WideKeys())
            if (w.key == key) {
                p.column = w.firstColumn;
                p.span = w.span;
            }
        const int pitch = g.cell + g.gap;
        p.rect = QRect(g.margin + p.column * pitch, g.margin + p.row * pitch,
                       p.span * g.cell + (p.span - 1) * g.gap, g.cell);
        placed.push_back(p);
    }
    return placed;
}

QSize PictureSize(const Geometry& g) {
    const int pitch = g.cell + g.gap;
    return {2 * g.margin + light::kColumns * pitch - g.gap,
            2 * g.margin + light::kRows * pitch - g.gap};
}

QString SelectPanelXml(const Geometry& g, const QString& buttonAttributes) {
    const QSize size = PictureSize(g);
    QString x = QStringLiteral(
                    "<SelectPanel name=\"keyboard_device_key_light\" width=\"%1\" "
                    "height=\"%2\">\n")
                    .arg(size.width())
                    .arg(size.height());
    const QString extra =
        buttonAttributes.isEmpty() ? QString() : QLatin1Char(' ') + buttonAttributes;
    for (const PlacedKey& p : PlaceKeys(g))
        x += QStringLiteral(
                 "  <DeviceKeyButton name=\"key_%1\" userdata=\"light_%1\" "
                 "float=\"true\" pos=\"%2,%3,%4,%5\"%6/>\n")
                 .arg(p.key)
                 .arg(p.rect.left())
                 .arg(p.rect.top())
                 .arg(p.rect.left() + p.rect.width())
                 .arg(p.rect.top() + p.rect.height())
                 .arg(extra);
    x += QStringLiteral("</SelectPanel>\n");
    return x;
}

}  // namespace keyboard_picture
