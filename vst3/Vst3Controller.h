/*
 * The binary contract for the half of a plug-in that owns parameter values and the editor.
 * Parameters are listed by index but addressed by id everywhere else, so a caller goes from
 * getParameterCount through getParameterInfo to an id. Values cross as normalized numbers, with
 * two methods converting to and from plain units. Edits made in the plug-in's own view flow back
 * to the host through the handler given to setComponentHandler.
 */
#pragma once

// The edit controller: parameters as a host lists, shows and automates them.

#include "Vst3Component.h"

namespace vst3 {

constexpr int32_t kCanAutomate = 1;
constexpr int32_t kIsReadOnly = 2;
constexpr int32_t kRootUnitId = 0;

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
};
// The id, three 256-byte texts and stepCount end at 4 + 768 + 4 = 776, already a multiple of 8, so
// the double needs no padding before it.
static_assert(sizeof(ParameterInfo) == 792 &&
                  offsetof(ParameterInfo, defaultNormalizedValue) == 776,
              "parameter layout");

class IComponentHandler : public FUnknown {
  public:
    // One gesture is beginEdit, any number of performEdit calls, then endEdit, all with the same
    // id.
    virtual tresult VST3_API beginEdit(ParamID id) = 0;
    virtual tresult VST3_API performEdit(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API endEdit(ParamID id) = 0;
    virtual tresult VST3_API restartComponent(int32_t flags) = 0;

  protected:
    ~IComponentHandler() = default;
};

class IPlugView;

class IEditController : public IPluginBase {
  public:
    // Takes the stream written by the component's getState, so the controller can match it;
    // setState below restores the controller's own data.
    virtual tresult VST3_API setComponentState(IBStream* state) = 0;
    virtual tresult VST3_API setState(IBStream* state) = 0;
    virtual tresult VST3_API getState(IBStream* state) = 0;
    virtual int32_t VST3_API getParameterCount() = 0;
    virtual tresult VST3_API getParameterInfo(int32_t index, ParameterInfo& info) = 0;
    virtual tresult VST3_API getParamStringByValue(ParamID id, ParamValue value,
                                                   String128 text) = 0;
    virtual tresult VST3_API getParamValueByString(ParamID id, TChar* text, ParamValue& value) = 0;
    virtual ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue value) = 0;
    virtual ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plain) = 0;
    virtual ParamValue VST3_API getParamNormalized(ParamID id) = 0;
    virtual tresult VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* VST3_API createView(FIDString name) = 0;

  protected:
    ~IEditController() = default;
};

constexpr Uid kIEditControllerIid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Uid kIComponentHandlerIid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Uid kIPlugViewIid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr Uid kIHostApplicationIid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

} // namespace vst3
