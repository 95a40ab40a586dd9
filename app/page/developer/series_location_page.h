#pragma once

#include "app/utils/location/location_source.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QPushButton;
class QVBoxLayout;

// The continuous-location demo: "开始定位" and "停止定位" drive the device location service, and the
// list shows every field of its last raw fix. It keeps nothing of its own; leaving the page stops
// location. Texts are fixed.
class SeriesLocationPage : public QWidget {
    Q_OBJECT
public:
    using Fields = QList<std::pair<QString, QString>>;

    static constexpr int kButtonGap = 20;

    explicit SeriesLocationPage(QWidget* parent = nullptr);
    ~SeriesLocationPage() override;

    // The fix's fields in their order under the location service's names: latitude, longitude,
    // altitude, country, province, city, district, town, street, streetNumber, address,
    // locationDescribe, locTime. Empty for a fix without a time (none yet). A missing coordinate
    // reads "null".
    static Fields fixFields(const LocationFix& fix);

    // The rows shown, as "name: value".
    QStringList rows() const;
    QPushButton* startButton() const { return _start; }
    QPushButton* stopButton() const { return _stop; }

private:
    void showFix();

    QVBoxLayout* _list = nullptr;
    QPushButton* _start = nullptr;
    QPushButton* _stop = nullptr;
};
