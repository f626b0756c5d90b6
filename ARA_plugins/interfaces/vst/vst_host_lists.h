// The host's containers of the VST3-style interface layer: an event list of fixed capacity, parameter
// value queues and parameter changes, and the transfer queue that collects edits from a plug-in's view
// until the host hands them to the processor. Owned by the host that makes them (not reference counted:
// add-reference and release answer 1000). Not thread-safe; one thread uses each.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "vst/vst_events.h"
#include "vst/vst_parameters.h"

namespace Vst {

// Answers FUnknown and interface I, uncounted.
template <typename I>
class HostOwned : public I {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        if (IsInterface<FUnknown>(iid) || IsInterface<I>(iid)) {
            *object = static_cast<I*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1000; }
    uint32_t release() override { return 1000; }

protected:
    ~HostOwned() = default;
};

// Events of one block, at most the capacity given when made.
class EventList final : public HostOwned<IEventList> {
public:
    explicit EventList(size_t capacity) { events_.reserve(capacity); }
    int32_t getEventCount() override { return static_cast<int32_t>(events_.size()); }
    tresult getEvent(int32_t index, Event& event) override {
        if (index < 0 || index >= getEventCount()) return kInvalidArgument;
        event = events_[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult addEvent(Event& event) override {
        if (events_.size() >= events_.capacity()) return kResultFalse;
        events_.push_back(event);
        return kResultOk;
    }
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
};

// The points of one parameter.
class ParameterValueQueue final : public HostOwned<IParamValueQueue> {
public:
    explicit ParameterValueQueue(ParamID id) : id_(id) {}
    ParamID getParameterId() override { return id_; }
    int32_t getPointCount() override { return static_cast<int32_t>(points_.size()); }
    tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) override {
        if (index < 0 || index >= getPointCount()) return kInvalidArgument;
        sampleOffset = points_[static_cast<size_t>(index)].offset;
        value = points_[static_cast<size_t>(index)].value;
        return kResultOk;
    }
    // A point at an offset already held replaces its value; otherwise it goes in offset order.
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) override {
        size_t at = 0;
        while (at < points_.size() && points_[at].offset < sampleOffset) ++at;
        if (at < points_.size() && points_[at].offset == sampleOffset) {
            points_[at].value = value;
        } else {
            points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(at), Point{sampleOffset, value});
        }
        index = static_cast<int32_t>(at);
        return kResultOk;
    }

private:
    struct Point {
        int32_t offset;
        ParamValue value;
    };
    ParamID id_;
    std::vector<Point> points_;
};

// The changed parameters of a block; empty until something is added.
class ParameterChanges final : public HostOwned<IParameterChanges> {
public:
    int32_t getParameterCount() override { return static_cast<int32_t>(queues_.size()); }
    IParamValueQueue* getParameterData(int32_t index) override {
        if (index < 0 || index >= getParameterCount()) return nullptr;
        return queues_[static_cast<size_t>(index)].get();
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override {
        for (size_t i = 0; i < queues_.size(); ++i) {
            if (queues_[i]->getParameterId() == id) {
                index = static_cast<int32_t>(i);
                return queues_[i].get();
            }
        }
        queues_.push_back(std::make_unique<ParameterValueQueue>(id));
        index = static_cast<int32_t>(queues_.size() - 1);
        return queues_.back().get();
    }
    void clear() { queues_.clear(); }

private:
    std::vector<std::unique_ptr<ParameterValueQueue>> queues_;
};

// Edits collected from a plug-in's view (at most its size; later ones are dropped) until they are moved
// into a parameter changes object for one process call.
class ParameterChangeTransferQueue {
public:
    void setMaxParameters(size_t count) {
        capacity_ = count;
        edits_.reserve(count);
    }
    // False when the queue is full.
    bool addChange(ParamID id, ParamValue value, int32_t sampleOffset) {
        if (edits_.size() >= capacity_) return false;
        edits_.push_back(Edit{id, value, sampleOffset});
        return true;
    }
    size_t size() const { return edits_.size(); }
    // Moves every queued edit into changes, oldest first, and empties the queue.
    void transferChangesTo(ParameterChanges& changes) {
        for (const Edit& edit : edits_) {
            int32_t index = 0;
            IParamValueQueue* queue = changes.addParameterData(edit.id, index);
            if (queue != nullptr) queue->addPoint(edit.sampleOffset, edit.value, index);
        }
        edits_.clear();
    }

private:
    struct Edit {
        ParamID id;
        ParamValue value;
        int32_t sampleOffset;
    };
    size_t capacity_ = 0;
    std::vector<Edit> edits_;
};

}  // namespace Vst
