#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// One entry of the location demo list: its title and subtitle with a right arrow, a divider below
// (indented 16); a tap pushes the entry's page.
class FunctionItem : public QWidget {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*()>;

    FunctionItem(QString title, QString subtitle, QString pageName, PageMaker page, QWidget* parent = nullptr);

    const QString& title() const { return _title; }
    const QString& subtitle() const { return _subtitle; }
    // Pushes the entry's page.
    void open() const;

private:
    QString _title;
    QString _subtitle;
    QString _pageName;
    PageMaker _page;
};

// The list of location demos: one entry, continuous location.
class BMFLocationDemo : public QWidget {
    Q_OBJECT
public:
    explicit BMFLocationDemo(QWidget* parent = nullptr);
    const QList<FunctionItem*>& items() const { return _items; }

private:
    QList<FunctionItem*> _items;
};

// The home of the location demos (opened from the developer toolbox, no route): their list under
// the demos' own app bar, without a back button.
class BaiduMapHome : public QWidget {
    Q_OBJECT
public:
    explicit BaiduMapHome(QWidget* parent = nullptr);
    BMFLocationDemo* demo() const { return _demo; }

private:
    BMFLocationDemo* _demo = nullptr;
};
