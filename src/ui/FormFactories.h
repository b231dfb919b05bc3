#pragma once

#include <functional>
#include <map>
#include <memory>

namespace tenmori {

class QVDExWindowController;

// Makes a new window controller of a top-level form.
using FormFactory = std::function<std::shared_ptr<QVDExWindowController>()>;

// The windows the application opens by form id, as the screen libraries
// register them (the executable does, at start). The storage browser's
// controller (form 13) also implements BrowserScreen (ui/BrowserScreen.h).
// A form without a factory opens nothing.
class FormFactories {
public:
    void set(int formId, FormFactory factory) { factories_[formId] = std::move(factory); }
    void remove(int formId) { factories_.erase(formId); }
    void clear() { factories_.clear(); }
    bool has(int formId) const { return factories_.count(formId) != 0; }
    // A new controller of the form; null when none is registered or the
    // factory made none.
    std::shared_ptr<QVDExWindowController> make(int formId) const {
        auto it = factories_.find(formId);
        return it == factories_.end() || !it->second ? nullptr : it->second();
    }

private:
    std::map<int, FormFactory> factories_;
};

}  // namespace tenmori
