#pragma once
// Malformed SQL text found before it reaches the server (parameters, quotes).
#include "framework/db/DatabaseError.h"

class ESqlError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};
