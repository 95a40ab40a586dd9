/*
 * Holds the table of swatches and finds a swatch by name or a shade by level. Both look-ups are
 * short linear searches with a fallback instead of an error: an unknown level gives shade 500 and
 * an unknown name gives the first swatch. The table is built once and shared, so references to its
 * entries stay valid for the rest of the run.
 */
#include "common/utils/theme/material_swatch.h"

// The ten values must come in the order of kShades, lightest level first, since only the position
// ties a value to its level.
MaterialSwatch::MaterialSwatch(QString name, std::array<quint32, 10> rgb)
    : _name(std::move(name)), _rgb(rgb) {}

// Finds the level's position and reads the colour at the same position: 700 is at index 7, which
// for blue is 0x1976D2.
QColor MaterialSwatch::shade(int level) const {
    for (std::size_t i = 0; i < kShades.size(); ++i) {
        if (kShades[i] == level) {
            return QColor::fromRgb(0xFF000000u | _rgb[i]);
        }
    }
    // Calls itself once at most, because 500 is in kShades and is found by the loop.
    return shade(500);
}

// The position is what a stored theme index refers to: 0 is blue, 2 is red. Reordering or
// inserting in the middle would give users with a stored index another colour, so new swatches
// belong at the end.
const std::vector<MaterialSwatch>& materialColors() {
    static const std::vector<MaterialSwatch> swatches = {
        {QStringLiteral("blue"),
         {0xE3F2FD, 0xBBDEFB, 0x90CAF9, 0x64B5F6, 0x42A5F5, 0x2196F3, 0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1}},
        {QStringLiteral("lightBlue"),
         {0xE1F5FE, 0xB3E5FC, 0x81D4FA, 0x4FC3F7, 0x29B6F6, 0x03A9F4, 0x039BE5, 0x0288D1, 0x0277BD, 0x01579B}},
        {QStringLiteral("red"),
         {0xFFEBEE, 0xFFCDD2, 0xEF9A9A, 0xE57373, 0xEF5350, 0xF44336, 0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C}},
        {QStringLiteral("pink"),
         {0xFCE4EC, 0xF8BBD0, 0xF48FB1, 0xF06292, 0xEC407A, 0xE91E63, 0xD81B60, 0xC2185B, 0xAD1457, 0x880E4F}},
        {QStringLiteral("purple"),
         {0xF3E5F5, 0xE1BEE7, 0xCE93D8, 0xBA68C8, 0xAB47BC, 0x9C27B0, 0x8E24AA, 0x7B1FA2, 0x6A1B9A, 0x4A148C}},
        {QStringLiteral("grey"),
         {0xFAFAFA, 0xF5F5F5, 0xEEEEEE, 0xE0E0E0, 0xBDBDBD, 0x9E9E9E, 0x757575, 0x616161, 0x424242, 0x212121}},
        {QStringLiteral("orange"),
         {0xFFF3E0, 0xFFE0B2, 0xFFCC80, 0xFFB74D, 0xFFA726, 0xFF9800, 0xFB8C00, 0xF57C00, 0xEF6C00, 0xE65100}},
        {QStringLiteral("amber"),
         {0xFFF8E1, 0xFFECB3, 0xFFE082, 0xFFD54F, 0xFFCA28, 0xFFC107, 0xFFB300, 0xFFA000, 0xFF8F00, 0xFF6F00}},
        {QStringLiteral("yellow"),
         {0xFFFDE7, 0xFFF9C4, 0xFFF59D, 0xFFF176, 0xFFEE58, 0xFFEB3B, 0xFDD835, 0xFBC02D, 0xF9A825, 0xF57F17}},
        {QStringLiteral("lightGreen"),
         {0xF1F8E9, 0xDCEDC8, 0xC5E1A5, 0xAED581, 0x9CCC65, 0x8BC34A, 0x7CB342, 0x689F38, 0x558B2F, 0x33691E}},
        {QStringLiteral("green"),
         {0xE8F5E9, 0xC8E6C9, 0xA5D6A7, 0x81C784, 0x66BB6A, 0x4CAF50, 0x43A047, 0x388E3C, 0x2E7D32, 0x1B5E20}},
        {QStringLiteral("lime"),
         {0xF9FBE7, 0xF0F4C3, 0xE6EE9C, 0xDCE775, 0xD4E157, 0xCDDC39, 0xC0CA33, 0xAFB42B, 0x9E9D24, 0x827717}},
        {QStringLiteral("teal"),
         {0xE0F2F1, 0xB2DFDB, 0x80CBC4, 0x4DB6AC, 0x26A69A, 0x009688, 0x00897B, 0x00796B, 0x00695C, 0x004D40}},
        {QStringLiteral("cyan"),
         {0xE0F7FA, 0xB2EBF2, 0x80DEEA, 0x4DD0E1, 0x26C6DA, 0x00BCD4, 0x00ACC1, 0x0097A7, 0x00838F, 0x006064}},
    };
    return swatches;
}

// The match is exact and case-sensitive: "lightBlue" is found, "lightblue" falls through to the
// default.
const MaterialSwatch& materialSwatch(const QString& name) {
    for (const MaterialSwatch& swatch : materialColors()) {
        if (swatch.name() == name) {
            return swatch;
        }
    }
    // Blue is the default only because it stands first in the table, which must never be empty for
    // front() to be valid.
    return materialColors().front();
}
