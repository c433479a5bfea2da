/*
 * Maps each Model to its lowercase text name and back through the single kModels table, and turns
 * a comma-separated model list into an ordered list without duplicates. ModelName, AllModelNames
 * and the "all" keyword all read the table in its written order. ModelFromName trims and
 * lowercases its input before comparing, so " Mouse " finds Model::Mouse. ParseModelList builds on
 * ModelFromName and reports the first bad entry as an error message.
 */
#include "sim/Models.h"

#include <algorithm>

namespace sim {

namespace {
struct Entry {
    Model model;
    const char* name;
};
constexpr Entry kModels[] = {
    {Model::Mouse, "mouse"},       {Model::MouseReceiver, "mouse-receiver"},
    {Model::Keyboard, "keyboard"}, {Model::KeyboardReceiver, "keyboard-receiver"},
    {Model::Mousepad, "mousepad"}, {Model::Headset, "headset"},
};
}  // namespace

QString ModelName(Model model) {
    for (const Entry& e : kModels)
        if (e.model == model)
            return QString::fromLatin1(e.name);
    // A model that is not in the table gets an empty name.
    return {};
}

std::optional<Model> ModelFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    for (const Entry& e : kModels)
        if (n == QLatin1String(e.name))
            return e.model;
    return std::nullopt;
}

QStringList AllModelNames() {
    QStringList names;
    for (const Entry& e : kModels)
        names << QString::fromLatin1(e.name);
    return names;
}

// An empty or "auto" list gives the mouse, keyboard, mousepad and headset, with no receiver
// models. Otherwise the parts are added in order, so "keyboard, mouse, keyboard" gives [Keyboard,
// Mouse] and "mouse,all" gives Mouse followed by the other five in table order. An empty part, as
// in "mouse,", matches no name and fails.
bool ParseModelList(const QString& text, std::vector<Model>* models, QString* error) {
    std::vector<Model> result;
    // Keeps the first position of a model and ignores any later repeat.
    auto add = [&](Model m) {
        if (std::find(result.begin(), result.end(), m) == result.end())
            result.push_back(m);
    };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare("auto", Qt::CaseInsensitive) == 0) {
        for (Model m : {Model::Mouse, Model::Keyboard, Model::Mousepad, Model::Headset})
            add(m);
    } else {
        for (const QString& part : trimmed.split(',')) {
            if (part.trimmed().compare("all", Qt::CaseInsensitive) == 0) {
                for (const Entry& e : kModels)
                    add(e.model);
                continue;
            }
            const std::optional<Model> m = ModelFromName(part);
            if (!m) {
                if (error) {
                    // "auto" is a whole list of its own, never part of one.
                    *error = part.trimmed().compare("auto", Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("'auto' cannot be combined with other models")
                                 : QStringLiteral("unknown model '%1' (known: %2, all)")
                                       .arg(part.trimmed(), AllModelNames().join(", "));
                }
                return false;
            }
            add(*m);
        }
    }
    // The output list is written only on success, and a null `models` just validates the text.
    if (models)
        *models = std::move(result);
    return true;
}

}  // namespace sim
