/*
 * Keeps the program's component libraries in slots and makes their objects through each library's
 * factory. Every Load except the tuner's first empties the slot, so a slot holds at most one
 * library. The driver and viewer objects are released before their library is unloaded, while the
 * signal library's objects are only dropped.
 */
#include "app/board/component_slots.h"

namespace board {

bool SignalLibrarySlot::Load() {
    Unload();
    library_ = quorvel::OpenComponent(quorvel::CategoryBaseLibrary, kSignalLibraryName);
    object_ = static_cast<IUndula*>(library_.Create(kSignalInterface));
    // The reason is read right after the first Create, so the planner's Create below cannot change
    // it.
    reason_ = library_.Reason();
    if (object_ != nullptr) {
        // The planner is tried only when the main object exists. If it fails, planner_ stays null
        // and Load still returns true.
        planner_ = static_cast<IUndula*>(library_.Create(kSignalInterface));
    }
    return object_ != nullptr;
}

void SignalLibrarySlot::Forget() {
    for (IUndula* object : {object_, planner_}) {
        if (object != nullptr) {
            object->Cancel();
        }
    }
    object_ = nullptr;
    planner_ = nullptr;
}

void SignalLibrarySlot::Unload() {
    object_ = nullptr;
    planner_ = nullptr;
    library_.Unload();
}

bool DriverSlot::Load(std::string_view deviceName) {
    Unload();
    library_ = quorvel::OpenComponent(quorvel::CategoryDrivers, deviceName);
    object_ = static_cast<IADCDevice*>(library_.Create(kDriverInterface));
    reason_ = library_.Reason();
    if (object_ == nullptr) {
        // A failed creation also unloads the library, so an empty driver slot holds no library.
        library_.Unload();
    }
    return object_ != nullptr;
}

void DriverSlot::Unload() {
    if (object_ != nullptr) {
        // Released while its library is still loaded.
        object_->Release();
        object_ = nullptr;
    }
    library_.Unload();
}

ViewerSlot::LoadResult ViewerSlot::Load() {
    Unload();
    library_ = quorvel::OpenComponent(quorvel::CategoryBaseLibrary, kViewerName);
    // NoFactory is for a library that did not load; NoObject is for a loaded library whose factory
    // returned null.
    if (!library_.IsLoaded()) {
        reason_ = library_.Reason();
        return LoadResult::NoFactory;
    }
    object_ = static_cast<ILUPEX*>(library_.Create(kViewerInterface));
    reason_ = library_.Reason();
    return object_ != nullptr ? LoadResult::Loaded : LoadResult::NoObject;
}

void ViewerSlot::Unload() {
    if (object_ != nullptr) {
        object_->Release();
        object_ = nullptr;
    }
    library_.Unload();
}

bool TunerSlot::Load() {
    // Unlike the other slots, nothing is unloaded first.
    library_ = quorvel::OpenComponent(quorvel::CategoryBaseLibrary, kTunerName);
    return library_.IsLoaded();
}

void TunerSlot::Setup(IADCDevice* driver) {
    if (library_.IsLoaded()) {
        library_.Factory()->Create(kTunerSetup, driver);
    }
}

} // namespace board
