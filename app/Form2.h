/*
 * Each click handler passes the form and the same state_ to a pattern routine, alongside the sizes
 * that Load stores there.
 */
#pragma once

#include "patterns/Form2Patterns.h"
#include "patterns/FormState.h"
#include "runtime/Form.h"

namespace lc {

class Form2 : public Form {
public:
    void Command1_Click() { NestedRectangles(state_, *this); }
    void Command2_Click() { ConcentricCircles(state_, *this); }
    void Command3_Click() { FilledClear(state_, *this); }
    void Load();

    const Form2State& state() const { return state_; }

private:
    Form2State state_;
};

} // namespace lc
