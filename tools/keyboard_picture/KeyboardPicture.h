// Where each key of the keyboard page's picture sits: the cell of its light
// in the light engine's 23 x 6 column matrix, widened for the wide keys
// over neighbouring cells that hold no key, and the select panel XML with one
// "DeviceKeyButton" per key of the UI key table.
#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace keyboard_picture {

struct Geometry {
    int cell = 34;    // key size in pixels at 96 DPI
    int gap = 4;      // between keys
    int margin = 10;  // around the grid
};

struct PlacedKey {
    int key = 0;     // UI key (and light) index
    int column = 0;  // first column it covers
    int row = 0;
    int span = 1;  // columns it covers
    QRect rect;    // inside the picture, at 96 DPI
};

// One wide key: it covers `span` columns starting at `firstColumn` of its
// row; every other cell it covers holds no key.
struct WideKey {
    int key;
    int firstColumn;
    int span;
};
const std::vector<WideKey>& WideKeys();

// Every key of the UI key table, each once, in key order.
std::vector<PlacedKey> PlaceKeys(const Geometry& g);
// The picture's size: the grid and its margin.
QSize PictureSize(const Geometry& g);

// The "SelectPanel" named "keyboard_device_key_light" with its buttons:
// name "key_" + k, user data "light_" + k, floating at the key's rect.
// `buttonAttributes` (pictures, tool tips) is added to every button.
QString SelectPanelXml(const Geometry& g, const QString& buttonAttributes = QString());

}  // namespace keyboard_picture
