#pragma once
// The per-data records of a bind (the boolean binds' comparisons, the change bind's presets).
//
// MatchSelections keeps one record for each selection of a bind, matched by the data's identity
// (DataGuid), so that a renamed data keeps its record: for each selection in stored order the
// first record of the same data is refreshed, or a new one made from the selection is appended;
// then every record whose data no selection has is dropped, from the last to the first. A record
// or selection without data matches nothing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/binding/UIData.h"
#include "ui/binding/UIDataBind.h"
#include "ui/binding/UIDataHelper.h"
#include "ui/binding/UIDataValue.h"

namespace LumoBind::detail {

// A record's refresh with `data`: its link and name follow the data, and its own value cell (a
// reference or a preset) becomes a new cell of the data's type when it is missing or of another
// type. The data's type, or none when there is no data or it has no cell.
inline std::optional<EUIBindDataType> RefreshRecord(UIDataLink& link, std::string& name,
                                                    std::unique_ptr<UIDataValue>& value,
                                                    const UIDataLink& data) {
    link = data;
    const UIData* target = link.Get();
    if (target == nullptr) return std::nullopt;
    name = target->Name();
    const UIDataValue* cell = target->DataValue();
    if (cell == nullptr) return std::nullopt;
    const EUIBindDataType type = cell->UIBindDataType();
    if (value == nullptr || value->UIBindDataType() != type) {
        value = UIDataHelper::GetNewDataValue(type);
    }
    return type;
}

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
