#pragma once

#include "common/ui/wheel_picker/wheel_picker.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWheelEvent>

// Turns a column of a wheel picker by mouse-wheel notches (positive: towards the user, later rows),
// over the middle of the column.
inline void turnWheel(WheelPicker* picker, int column, int notches) {
    const QPointF at(picker->columnRect(column).center().x(), picker->height() / 2.0);
    QWheelEvent event(at, picker->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(picker, &event);
}

// Saves a picture for a person to look at, under the build's test output folder.
inline bool savePickerShot(const QImage& image, const QString& fileName) {
    QString folder = qEnvironmentVariable("QB_TEST_OUTPUT");
    if (folder.isEmpty()) {
        folder = QDir::temp().filePath(QStringLiteral("quillbook-test-output"));
    }
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(fileName));
}
