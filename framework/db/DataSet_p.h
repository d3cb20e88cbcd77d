#pragma once
// Private helpers of TDataSet.
#include "framework/db/DataSet.h"

#include <vector>

// Pushes a temporary state with the record a calculation or filter reads; restores on exit.
struct TDataSetTempState {
    TDataSetTempState(std::vector<TDataSetState>& states, const TRecordValues*& data, TRecordId& id,
                      QVector<QVariant>*& calc, TDataSetState state, const TRecordValues* newData,
                      TRecordId newId, QVector<QVariant>* newCalc)
        : FStates(states), FData(data), FId(id), FCalc(calc), FSavedData(data), FSavedId(id), FSavedCalc(calc)
    {
        FStates.push_back(state);
        FData = newData;
        FId = newId;
        FCalc = newCalc;
    }
    ~TDataSetTempState()
    {
        FStates.pop_back();
        FData = FSavedData;
        FId = FSavedId;
        FCalc = FSavedCalc;
    }
    std::vector<TDataSetState>& FStates;
    const TRecordValues*& FData;
    TRecordId& FId;
    QVector<QVariant>*& FCalc;
    const TRecordValues* FSavedData;
    TRecordId FSavedId;
    QVector<QVariant>* FSavedCalc;
};

