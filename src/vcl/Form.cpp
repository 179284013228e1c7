#include "vcl/Form.h"

#include "vcl/Guard.h"

void TForm::DoCreate() {
    Guard([this] {
        if (OnCreate)
            OnCreate(this);
    });
}
