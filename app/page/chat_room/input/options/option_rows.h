#pragma once

#include "app/utils/location/result/location_result.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "common/utils/event/event_bus.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

class ArrowKeys;
class ImageUploadBar;
class QAbstractButton;
class InputTextEdit;
class QLabel;

// A row of option chips in one scrolling line, rebuilt from the entry at each refresh.
class ChipOptionRow : public ChargeOptionRow {
public:
    ChipOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config, ChargePanelAboveOption option,
                  const QList<QWidget*>& post = {});

    // Scrolls the line so that the selected chip stands in the middle of the row (as far as the
    // line goes).
    void centreSelectedChip();

protected:
    void refreshContent() override;
    virtual void fillChips() = 0;
    void addChip(TapArea* chip);
    // Once, after the row's first frame, the selected chip is scrolled into view.
    void centreSelectedOnFirstFrame() { _centreAfterFrame = true; }
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* _chips;
    // The chips are one Tab stop; the arrows go along them.
    ArrowKeys* _keys;
    QList<QWidget*> _made;
    bool _centreAfterFrame = false;
};

// Now, yesterday, the day before, or a date and time of one's own.
class TimeOptionRow : public ChipOptionRow {
public:
    TimeOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);
    // A tap on the chip of `kind`; the custom one asks for the date first.
    void choose(ChargeTimeKind kind);
    // The custom time the date dialog's answer stands for: on the calendar tab the start of the
    // chosen day, otherwise the chosen moment.
    static std::optional<QDateTime> customTimeOf(const std::optional<QDateTime>& start, bool calendarTab);

protected:
    void fillChips() override;
};

// The members a charge concerns: the all/none command, then one chip per member of the ledger.
class MemberOptionRow : public ChipOptionRow {
public:
    MemberOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);
    void toggleMember(qint64 memberId);
    void onlyMember(qint64 memberId);

protected:
    void fillChips() override;
};

// Who paid or received: nobody, one's own member, then the others in the ledger's order.
class CashierOptionRow : public ChipOptionRow {
public:
    CashierOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);

protected:
    void fillChips() override;
};

// The memo: suggestions while it is edited, the field, and clear/confirm with a counter from 500
// characters, or the hold-to-talk button while it is not edited.
class DescOptionRow : public ChargeOptionRow {
public:
    static constexpr int kMaxLength = 1000;
    static constexpr int kCounterFrom = 500;
    static constexpr int kSuggestionMaxWidth = 100;

    DescOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);

    InputTextEdit* field() const { return _field; }
    QLabel* counter() const { return _counter; }
    // The ledger's recent memos; when the memo is typed and none of them, the shops and projects
    // join them and only those containing the memo stay.
    static QStringList suggestions(const QStringList& recent, const QStringList& shops, const QStringList& projects,
                                   const QString& memo);
    // "500\r\n/1000" from 500 characters on, none below.
    static std::optional<QString> counterText(const QString& memo);
    // The field's vertical padding: 2 for a long memo (100 characters) or one with a line break,
    // otherwise a third of what the row leaves beside the font.
    static double verticalPadding(const QString& memo, double fontSize);
    // Speech appended after a blank, or the memo when it was empty.
    static QString withSpoken(const QString& memo, const QString& spoken);

protected:
    void refreshContent() override;

private:
    InputTextEdit* _field;
    QWidget* _suggestionBox;
    QHBoxLayout* _suggestions;
    QWidget* _editing;
    QLabel* _counter;
    QWidget* _speech;
};

// The pictures attached so far and the add button.
class ImagesOptionRow : public ChargeOptionRow {
public:
    ImagesOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);
    ImageUploadBar* bar() const { return _bar; }

protected:
    void refreshContent() override;

private:
    ImageUploadBar* _bar;
};

// The switch that attaches the place, and what is known of the place.
class LocationOptionRow : public ChargeOptionRow {
public:
    LocationOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);
    void setLocationEnabled(bool on);
    QLabel* status() const { return _status; }
    // Shown while the device is locating.
    QWidget* spinner() const { return _spinner; }
    QAbstractButton* toggle() const { return _switch; }
    // On a phone, while a charge is edited with the switch on: locate here and take the fix as the
    // charge's place. None elsewhere.
    QWidget* myLocationButton() const { return _myLocation; }
    void locateHere();

protected:
    void refreshContent() override;

private:
    // Asks the weather at the place the charge will carry (not awaited).
    void askWeather(const LocationResult& place) const;

    static constexpr int kSpinnerGap = 8;
    static constexpr int kSpinnerSize = 20;

    QAbstractButton* _switch;
    QWidget* _myLocation = nullptr;
    QLabel* _status;
    QWidget* _spinner;
};

// The ledger's currency and its recent ones, and the currency picker with the rates for any other.
class AboveCurrencyOptionRow : public ChipOptionRow {
public:
    AboveCurrencyOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config);
    // The currency picker with the exchange rates, against the ledger's currency; a pick becomes the
    // charge's currency, first among the recent ones.
    void showRates();

protected:
    void fillChips() override;
};

// The ledger's shops or projects: none, then its list; editing, choosing from the list editor and
// speech.
class AboveTextOptionRow : public ChipOptionRow {
public:
    AboveTextOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config, ChargePanelAboveOption option);
    ~AboveTextOptionRow() override;
    std::optional<QString> value() const;
    // A chip's tap: the selected value (or none) clears, another one is chosen.
    void onItemTapped(const std::optional<QString>& text);
    void onSpeakOver(const std::optional<QString>& text);
    // A spoken name without its closing punctuation; none when nothing is left.
    static std::optional<QString> spokenValue(const std::optional<QString>& text);

protected:
    void fillChips() override;

private:
    void _setValue(const std::optional<QString>& value);
    void _more();
    void _edit(std::optional<QString> oldValue, bool choose);
    EventSubscription _listEvent;
};
