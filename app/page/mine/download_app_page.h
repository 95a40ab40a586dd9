#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QString>

// The packages for the other platforms ("/setting/download"): three equal buttons, each handing its
// address to the system's browser or store.
class DownloadAppPage : public MinePageFrame {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QString url;
    };

    explicit DownloadAppPage(QWidget* parent = nullptr);
    const QList<QWidget*>& buttons() const { return _buttons; }
    // Windows, Android, iOS, in this order; the addresses are the build's settings.
    static QList<Entry> entries();

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    QList<QWidget*> _buttons;
    Rx<bool> _active{true};
};
