#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

// Finds a page frame from anywhere (the home screen's, to open its drawer): the frame attaches itself.
class ScaffoldKey {
public:
    explicit ScaffoldKey(QString debugLabel) : _debugLabel(std::move(debugLabel)) {}

    const QString& debugLabel() const { return _debugLabel; }
    QWidget* currentWidget() const { return _widget; }
    void attach(QWidget* frame) { _widget = frame; }

private:
    QString _debugLabel;
    QPointer<QWidget> _widget;
};
