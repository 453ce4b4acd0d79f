// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/MenuPage.h"

#include "platform/DefaultsStore.h"
#include "platform/DefaultsValue.h"

namespace sorrelwick {

// Each lookup step can fail on its own: nothing under "menuPage", a value that is not a string, or
// a string that fromRaw rejects. Any of these gives controls.
MenuPage MenuPage::stored(const DefaultsStore& store) {
    if (auto value = store.object(key))
        if (auto raw = value->stringValue())
            if (auto page = fromRaw(*raw)) return *page;
    return controls;
}

void MenuPage::store(DefaultsStore& store) const {
    // Writes the raw string, which is the same form that stored() reads back through stringValue
    // and fromRaw.
    store.set(key, DefaultsValue(rawValue()));
}

} // namespace sorrelwick
