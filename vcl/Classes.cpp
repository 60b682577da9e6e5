#include "vcl/Classes.h"

#include "vcl/Definition.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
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
        last->owner_ = nullptr;
        delete last;
    }
}

TComponent* TComponent::FindComponent(const String& name) const {
    for (TComponent* c : components_)
        if (c->Name == name)
            return c;
    return nullptr;
}

bool TComponent::ReadProperty(const String&, const TDefinitionValue&, TPropertyReader&) {
    return false;
}

void TComponent::InsertChild(TComponent& child) {
    throw EReadError(child.ClassName() + " cannot be placed inside " + ClassName());
}

} // namespace vcl
