/*
 * Stores the routing rows for each notification type and resolves a sender's name to the first row
 * that matches and whose condition holds. Route then fills a RouteEvent with the prefix index from
 * Match and runs that row's handler.
 */
#include "app/NotifyRouter.h"

#include "devices/IndexedName.h"

namespace app {

void NotifyRouter::Add(const QString& type, RouteRow row) {
    // Rows are appended, so rows added earlier are tried first and win.
    tables_[type].push_back(std::move(row));
}

void NotifyRouter::Add(const QString& type, std::vector<RouteRow> rows) {
    std::vector<RouteRow>& table = tables_[type];
    for (RouteRow& row : rows)
        table.push_back(std::move(row));
}

bool NotifyRouter::Matches(const RouteRow& row, const QString& name, int* index) {
    switch (row.match) {
        case MatchKind::Name:
            // Name rows ignore case, so "Close_BkColor_btn" matches "Close_bkColor_btn".
            return name.compare(row.name, Qt::CaseInsensitive) == 0;
        case MatchKind::NameCaseSensitive:
            return name == row.name;
        case MatchKind::Prefix: {
            // A name that cannot be split into a prefix and a number never matches a prefix row.
            const auto split = devices::SplitIndexedName(name);
            if (!split || split->prefix.compare(row.name, Qt::CaseInsensitive) != 0)
                return false;
            *index = split->index;
            return true;
        }
    }
    return false;
}

const RouteRow* NotifyRouter::Match(const QString& type, const QString& name, int* index) const {
    int found = -1;
    // The index is reset first, so a failed lookup always leaves it at -1.
    if (index)
        *index = -1;
    const auto it = tables_.find(type);
    if (it == tables_.end() || name.isEmpty())
        return nullptr;
    for (const RouteRow& row : it->second) {
        // The condition is checked only after the name matches; a row whose condition is false
        // lets the search go on to the next row.
        if (Matches(row, name, &found) && (!row.applies || row.applies())) {
            if (index)
                *index = found;
            return &row;
        }
    }
    return nullptr;
}

bool NotifyRouter::Route(const QString& type, ui::CControlUI* sender, const QString& name,
                         ui::WPARAM wParam, ui::LPARAM lParam) const {
    RouteEvent event;
    const RouteRow* row = Match(type, name, &event.index);
    // A matched row without a handler counts as not routed.
    if (!row || !row->handler)
        return false;
    event.type = type;
    event.name = name;
    event.sender = sender;
    event.wParam = wParam;
    event.lParam = lParam;
    row->handler(event);
    return true;
}

const std::vector<RouteRow>& NotifyRouter::Table(const QString& type) const {
    // An unknown type gets a static empty list, so the returned reference stays valid.
    static const std::vector<RouteRow> kEmpty;
    const auto it = tables_.find(type);
    return it == tables_.end() ? kEmpty : it->second;
}

QStringList NotifyRouter::Types() const {
    QStringList types;
    // The types come out in the map's order, sorted by QString comparison, not in the order they
    // were added.
    for (const auto& [type, rows] : tables_)
        types << type;
    return types;
}

}  // namespace app
