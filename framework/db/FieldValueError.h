#pragma once
// A value a field cannot take as it is set (a text that reads as no date or number of the field's
// type, a number outside its range): the typing is the user's to mend, so the programs tell it as
// a message about the value.
#include "framework/db/DatabaseError.h"

class EFieldValueError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    ~EFieldValueError() override;
};
