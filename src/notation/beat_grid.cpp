// The beat grid of one bar (see beat_grid.h). Main thread.
#include "notation/beat_grid.h"

namespace {

// The deepest level ResolutionLevel walks to; a resolution of 2^31 units per whole note ends well above it.
constexpr int32_t kDeepestLevel = 64;

}  // namespace

BeatGrid::BeatGrid(const TimeSig& timeSig, uint32_t resolution) : resolution_(resolution), timeSig_(timeSig) {
    Build(timeSig);
}

BeatGrid::BeatGrid(BeatGrid& parent, uint32_t alternative, uint32_t partCount, uint32_t partIndex)
    : level_(parent.level_ + 1),
      resolution_(parent.resolution_),
      timeSig_(parent.timeSig_),
      alternative_(alternative),
      parent_(&parent),
      partCount_(partCount),
      partIndex_(partIndex) {}

BeatGrid::~BeatGrid() = default;

BeatDivision BeatGrid::MakeBeatDivision(BeatGrid& parent, int32_t count, uint32_t alternative, uint32_t tag) {
    BeatDivision division;
    division.tag = tag;
    for (int32_t i = 0; i < count; ++i) {
        division.children.push_back(std::unique_ptr<BeatGrid>(
            new BeatGrid(parent, alternative, static_cast<uint32_t>(count), static_cast<uint32_t>(i))));
    }
    return division;
}

void BeatGrid::Build(const TimeSig& timeSig) {
    divisions_.clear();
    const uint32_t groups = timeSig.GroupCount();
    if (groups == 0) {
        BuildBeats(timeSig);
        return;
    }
    AddDivision(static_cast<int32_t>(groups));
    for (auto& [count, division] : divisions_) {
        for (auto& child : division.children) child->BuildBeats(timeSig);
    }
}

void BeatGrid::BuildBeats(const TimeSig& timeSig) {
    const uint32_t beats = timeSig.BeatsPerGroup();
    const uint32_t subdivision = timeSig.Subdivision();
    if (beats == 0) return;
    AddDivision(static_cast<int32_t>(beats));
    if (subdivision == 0) return;
    for (auto& [count, division] : divisions_) {
        for (auto& child : division.children) child->AddDivision(static_cast<int32_t>(subdivision));
    }
}

void BeatGrid::AddDivision(int32_t count) {
    divisions_[count] = MakeBeatDivision(*this, count, alternative_, kRegularDivision);
    if (alternative_ != 0) return;
    const int32_t other = count != 2 ? 2 : 3;
    divisions_[other] = MakeBeatDivision(*this, other, 1, kAlternativeDivision);
}

void BeatGrid::SplitInTwo() {
    if (divisions_.empty()) AddDivision(2);
}

int32_t BeatGrid::ResolutionLevel() const {
    if (resolutionLevel_ != 0) return resolutionLevel_;
    const float r = static_cast<float>(resolution_);
    float u = static_cast<float>(timeSig_.Denominator()) / static_cast<float>(timeSig_.Numerator());
    int32_t level = 0;
    int32_t result = 0;
    const uint32_t groups = timeSig_.GroupCount();
    if (groups != 0) {
        level = 1;
        u *= static_cast<float>(groups);
    }
    if (u > r) {
        result = level - 1;
    } else if (timeSig_.BeatsPerGroup() == 0 || !(u > 0.0f)) {
        result = level;  // no beats to split into: the walk ends at the level reached
    } else if ((u *= static_cast<float>(timeSig_.BeatsPerGroup())) > r) {
        result = level;
    } else if (timeSig_.Subdivision() == 0) {
        result = level + 1;
    } else if ((u *= static_cast<float>(timeSig_.Subdivision())) > r) {
        result = level + 1;
    } else {
        result = level + 2;
        while (result < kDeepestLevel && u * 2.0f <= r) {
            u *= 2.0f;
            ++result;
        }
    }
    resolutionLevel_ = result;
    return result;
}

void BeatGrid::ComputeUnits() const {
    if (unitsPerBar_ != 0) return;
    const int32_t deepest = ResolutionLevel();
    unitsPerNode_ = unitsPerChild_ = unitsPerBar_ = 1;
    for (int32_t d = 0; d < deepest; ++d) {
        const uint32_t factor = timeSig_.LevelFactor(d);
        if (factor == 0) break;  // a numerator without a metre: the counts stop at the level reached
        unitsPerBar_ *= factor;
        if (d >= static_cast<int32_t>(level_)) unitsPerNode_ *= factor;
        if (d > static_cast<int32_t>(level_)) unitsPerChild_ *= factor;
    }
}

uint32_t BeatGrid::UnitsPerNode() const {
    ComputeUnits();
    return unitsPerNode_;
}

uint32_t BeatGrid::UnitsPerChild() const {
    ComputeUnits();
    return unitsPerChild_;
}

uint32_t BeatGrid::UnitsPerBar() const {
    ComputeUnits();
    return unitsPerBar_;
}

uint32_t BeatGrid::DivisionProduct() const {
    uint32_t product = 1;
    for (const BeatGrid* node = this; node->parent_ != nullptr; node = node->parent_) product *= node->partCount_;
    return product;
}

double BeatGrid::Length() const { return 1.0 / static_cast<double>(DivisionProduct()); }

double BeatGrid::Start() const {
    if (parent_ == nullptr) return 0.0;
    return parent_->Start() + static_cast<double>(partIndex_) / static_cast<double>(DivisionProduct());
}

const BeatGrid* BeatGrid::AlternativeAncestor() const {
    for (const BeatGrid* node = this; node->parent_ != nullptr; node = node->parent_) {
        if (node->partCount_ != timeSig_.LevelFactor(static_cast<int32_t>(node->parent_->level_))) return node;
    }
    return nullptr;
}
