#pragma once
// Keeps one per-data record (a comparison, a preset) for each selection of a bind, matched by the
// data's identity (DataGuid), so that a renamed data keeps its record: for each selection in
// stored order the first record of the same data is refreshed, or a new one made from the
// selection is appended; then every record whose data no selection has is dropped, from the last
// to the first. A record or selection without data matches nothing.

#include <cstddef>
#include <vector>

#include "ui/binding/UIData.h"
#include "ui/binding/UIDataBind.h"

namespace LumoBind::detail {

template <class Record>
void MatchSelections(std::vector<Record>& records,
                     const UIDataBindSelectBase::SelectDictionary& selects) {
    const auto sameData = [](const UIData* a, const UIData* b) {
        return a != nullptr && b != nullptr && a->DataGuid() == b->DataGuid();
    };
    for (const auto& [name, select] : selects) {
        const UIData* selected = select.Data();
        Record* match = nullptr;
        for (Record& record : records) {
            if (sameData(record.Data(), selected)) {
                match = &record;
                break;
            }
        }
        if (match != nullptr) {
            match->Refresh(select.DataLink());
        } else {
            records.emplace_back(select.DataLink());
        }
    }
    for (std::size_t i = records.size(); i-- > 0;) {
        const UIData* recorded = records[i].Data();
        bool selected = false;
        for (const auto& [name, select] : selects) {
            if (sameData(recorded, select.Data())) {
                selected = true;
                break;
            }
        }
        if (!selected) records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace LumoBind::detail
