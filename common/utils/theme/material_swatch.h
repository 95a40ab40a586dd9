#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <vector>

// A Material Design colour swatch: ten shades from 50 to 900 around the primary shade 500.
class MaterialSwatch {
public:
    static constexpr std::array<int, 10> kShades = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900};

    MaterialSwatch(QString name, std::array<quint32, 10> rgb);

    const QString& name() const { return _name; }
    QColor primary() const { return shade(500); }
    // The colour of `level` (one of kShades); the primary shade for any other level.
    QColor shade(int level) const;

    bool operator==(const MaterialSwatch& other) const { return _rgb == other._rgb; }

private:
    QString _name;
    std::array<quint32, 10> _rgb;
};

// The fourteen swatches a theme can be built on, by stored index: blue, light blue, red, pink,
// purple, grey, orange, amber, yellow, light green, green, lime, teal, cyan.
const std::vector<MaterialSwatch>& materialColors();
// The swatch of that name ("lightBlue"); blue for a name it does not know.
const MaterialSwatch& materialSwatch(const QString& name);
