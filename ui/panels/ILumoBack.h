#pragma once
// The optional callbacks of a panel that the panel manager calls as panels of the Panel layer
// open, close and go home, and the close ban of a panel whose options hold DisClose.

namespace LumoFramework {

class PanelInfo;

class ILumoBack {
public:
    virtual ~ILumoBack() = default;
    // Another panel of the layer opened over this one.
    virtual void DoBackClose(PanelInfo* info) = 0;
    // The panel above this one closed and this one is shown again.
    virtual void DoBackAdd(PanelInfo* info) = 0;
    // A return home closes this panel.
    virtual void DoBackHome(PanelInfo* info) = 0;

protected:
    ILumoBack() = default;
    ILumoBack(const ILumoBack&) = default;
    ILumoBack& operator=(const ILumoBack&) = default;
};

class ILumoBanClose {
public:
    virtual ~ILumoBanClose() = default;
    // True lets the panel manager close this DisClose panel.
    virtual bool DoBanClose() = 0;

protected:
    ILumoBanClose() = default;
    ILumoBanClose(const ILumoBanClose&) = default;
    ILumoBanClose& operator=(const ILumoBanClose&) = default;
};

}  // namespace LumoFramework
