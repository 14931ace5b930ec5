// The media probe: what this web view offers, and what a device failure means.
export {
  canCall,
  canFillScreen,
  displayMediaOf,
  probeMedia,
  userMediaOf,
  type MediaScope,
  type MediaSupport,
} from "./probe";
export {
  deviceErrorKind,
  deviceErrorText,
  errorMessage,
  errorName,
  isDeclined,
  refusedText,
  type DeviceErrorKind,
  type DeviceName,
} from "./errors";
export {
  callMicrophoneText,
  callRefusal,
  openCallMicrophone,
  NO_MICROPHONE_ACCESS_TEXT,
  NO_WEBRTC_TEXT,
  NO_WEBRTC_WEBKITGTK_TEXT,
  type CallPlatform,
} from "./calls";
