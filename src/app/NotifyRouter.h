// Routing of control notifications as tables: per notification type
// ("click", "selectchanged", ...) an ordered list of rows {name or prefix,
// match kind, handler}. A sender's name is looked up in its type's table
// and the first matching row runs. Prefix rows match numbered controls
// ("DPI_slider_" + 2): the name is split at its last "_" and the part up to
// and including it is compared with the row's prefix without case; the
// number after it reaches the handler as the index. A row with a condition
// is skipped while the condition does not hold.
#pragma once

#include "ui/UIDefines.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace ui {
class CControlUI;
}

namespace app {

enum class MatchKind {
    Name,               // the whole name, without case
    NameCaseSensitive,  // the whole name, exactly
    Prefix,             // the name split at its last "_"
};

struct RouteEvent {
    QString type;
    QString name;
    int index = -1;  // Prefix rows: the number after the prefix
    ui::CControlUI* sender = nullptr;
    ui::WPARAM wParam = 0;
    ui::LPARAM lParam = 0;
    // "selectchanged": the sender is now selected.
    bool Selected() const { return wParam != 0; }
};

using RouteHandler = std::function<void(const RouteEvent&)>;

struct RouteRow {
    QString name;  // the name, or the prefix ending in "_"
    MatchKind match = MatchKind::Name;
    RouteHandler handler;
    // When set, the row applies only while it answers true (a family's rows
    // ahead of the general ones for the same names); otherwise the search
    // goes on with the next row.
    std::function<bool()> applies = {};
};

class NotifyRouter {
public:
    void Add(const QString& type, RouteRow row);
    void Add(const QString& type, std::vector<RouteRow> rows);

    // The first row of `type` that matches `name`; null when none. `index`
    // receives the number of a prefix match (-1 otherwise).
    const RouteRow* Match(const QString& type, const QString& name, int* index = nullptr) const;
    // Runs the matching row's handler; false when no row matched.
    bool Route(const QString& type, ui::CControlUI* sender, const QString& name,
               ui::WPARAM wParam = 0, ui::LPARAM lParam = 0) const;

    const std::vector<RouteRow>& Table(const QString& type) const;
    QStringList Types() const;

private:
    static bool Matches(const RouteRow& row, const QString& name, int* index);
    std::map<QString, std::vector<RouteRow>> tables_;
};

}  // namespace app
