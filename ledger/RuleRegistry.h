// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One rule object per data module. The cursor events that use a rule object hold it alive, so it
// goes away with the data module's cursors and is never reached through a dangling pointer.
#include <map>
#include <memory>

template <typename Rules, typename Module> class RuleRegistry {
public:
    static std::shared_ptr<Rules> find(const Module &m)
    {
        auto it = map().find(&m);
        if (it == map().end())
            return {};
        std::shared_ptr<Rules> r = it->second.lock();
        if (!r)
            map().erase(it);
        return r;
    }
    static void put(const Module &m, const std::shared_ptr<Rules> &r) { map()[&m] = r; }

private:
    static std::map<const Module *, std::weak_ptr<Rules>> &map()
    {
        static std::map<const Module *, std::weak_ptr<Rules>> m;
        return m;
    }
};
