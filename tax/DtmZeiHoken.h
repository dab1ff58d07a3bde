#pragma once
// The tax data module: salary-slip rows and the yearly tax and insurance list.
#include "data/DtmMobu.h"

class TDtmZeiHoken {
public:
    explicit TDtmZeiHoken(TDtmMobu &mobu) : m_mobu(mobu) {}
    // Run at program start and whenever the settings page is left.
    void start() {}
    TDtmMobu &mobu() { return m_mobu; }

private:
    TDtmMobu &m_mobu;
};
