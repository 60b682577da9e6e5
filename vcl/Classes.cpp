/*
 * Keeps components in ownership lists and finds the code that applies a stored property to a
 * component. A component enters its owner's list when constructed and leaves it when destroyed,
 * and an owner frees what it still holds. For a stored property, ReadProperty asks the virtual
 * Properties for the class's table, and Find searches that table and then its bases.
 */
#include "vcl/Classes.h"

#include "vcl/Definition.h"
#include "vcl/PropertyTable.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) {
        owner_->components_.push_back(this);
    }
}

TComponent::~TComponent() {
    // Life tokens expire before the owned components go, so a token holder never sees this one as
    // alive while it is half destroyed.
    life_.reset();
    DestroyComponents();
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::DestroyComponents() {
    // Newest first, as the platform frees them.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        // Already off the list, so its destructor has nothing to unlist.
        last->owner_ = nullptr;
        delete last;
    }
}

TComponent* TComponent::FindComponent(const String& name) const {
    for (TComponent* c : components_) {
        if (c->Name == name) {
            return c;
        }
    }
    return nullptr;
}

const TPropertyTable& TComponent::Properties() const {
    static const TPropertyTable none;
    return none;
}

bool TComponent::ReadProperty(const String& name, const TDefinitionValue& value,
                              TPropertyReader& reader) {
    const TPropertyTable::Apply* apply = Properties().Find(name);
    if (!apply) {
        return false;
    }
    (*apply)(*this, value, reader);
    return true;
}

const TPropertyTable::Apply* TPropertyTable::Find(const String& name) const {
    for (const TPropertyTable* table = this; table; table = table->base_) {
        auto it = table->entries_.find(name);
        if (it != table->entries_.end()) {
            // An entry with an empty function ends the search, hiding a base's property of that
            // name.
            return it->second ? &it->second : nullptr;
        }
    }
    return nullptr;
}

void TPropertyTable::Add(const String& name, Apply apply) {
    // Duplicates are checked within this table; a name also present in a base overrides it.
    if (!entries_.emplace(name, std::move(apply)).second) {
        throw std::logic_error("property " + name + " is listed twice");
    }
}

void TComponent::InsertChild(TComponent& child) {
    throw EReadError(child.ClassName() + " cannot be placed inside " + ClassName());
}

} // namespace vcl
