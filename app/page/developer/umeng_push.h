#pragma once

#include "app/page/mine/mine_page_frame.h"
#include "common/utils/event/event_bus.h"

#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The push test page ("PushSample"): one button per push operation, their answers and every token
// or message event written into the result field, and the push parameters below. Alias and tag
// calls belong to the phone push services; where the service has none, the field says so.
class UmengPush : public MinePageFrame {
    Q_OBJECT
public:
    static constexpr int kResultMaxLength = 100;
    static constexpr int kResultLines = 3;

    explicit UmengPush(QWidget* parent = nullptr);
    ~UmengPush() override;

    QString result() const { return _result; }
    const QString& params() const { return _params; }
    QPushButton* button(const QString& text) const;
    bool listens() const { return _token.isActive() && _message.isActive(); }

protected:
    QString title() const override;
    void buildBody(QVBoxLayout* column) override;

private:
    void show(const QString& text);

    QString _result;
    QString _params;
    QPlainTextEdit* _field = nullptr;
    QLabel* _paramsLabel = nullptr;
    QList<QPushButton*> _buttons;
    EventSubscription _token;
    EventSubscription _message;
};
