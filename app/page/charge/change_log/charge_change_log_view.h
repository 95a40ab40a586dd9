#pragma once

#include "app/page/charge/change_log/charge_change_log_diff.h"
#include "common/ui/style/kit_panel.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

// The change history under a charge's rows: a header with the expand-all toggle, then one title
// bar per recorded version (who and when) and, for an expanded version, the fields in which it
// differs from the version after it. The last version has nothing to compare with and never
// expands. Expanded versions stay expanded when new entries arrive, as long as their ids remain.
class ChargeChangeLogView : public KitPanel {
    Q_OBJECT
public:
    // A member's chip: the member id, the icon size, the text's point size and colour.
    using MemberChip = std::function<QWidget*(qint64 memberId, int iconSize, int pointSize, const QColor& colour)>;

    static constexpr int kTitleHeight = 40;
    static constexpr int kRowMinHeight = 30;
    static constexpr int kLabelMinWidth = 80;
    static constexpr int kPictureSide = 30;

    explicit ChargeChangeLogView(MemberChip memberChip, QWidget* parent = nullptr);

    // The entries to show; `kind` names the payer/receiver row. Nothing shows without entries.
    void setEntries(QList<ChangeLogEntry> entries, std::optional<ChargeKind> kind);

    const QList<ChangeLogEntry>& entries() const { return _entries; }
    const QSet<qint64>& expandedIds() const { return _expanded; }
    // Every entry's id is expanded (an entry without id counts as 0).
    bool allExpanded() const;
    // The header's toggle: collapses everything when all is expanded, else expands everything.
    void toggleAll();
    // A tap on the title of entry `index`; an entry without id does not react.
    void toggle(int index);

    // What is built now, for the tests.
    int titleCount() const { return int(_titles.size()); }
    QList<QWidget*> blocks() const { return _blocks; }
    QWidget* header() const { return _header; }

private:
    void _rebuild();
    QWidget* _buildTitle(int index, bool expandable);
    QWidget* _buildBlock(int index);
    QWidget* _buildSide(const QString& key, const nlohmann::ordered_json& value, bool left);

    MemberChip _memberChip;
    QList<ChangeLogEntry> _entries;
    std::optional<ChargeKind> _kind;
    QSet<qint64> _expanded;
    QVBoxLayout* _layout;
    QWidget* _header = nullptr;
    QList<QWidget*> _titles;
    QList<QWidget*> _blocks;
};
