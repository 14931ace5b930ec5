// Onboarding, and the picture tools other areas use.
export { OnboardingFlow, type OnboardingFlowProps } from "./OnboardingFlow";
export { PicturePicker, type PicturePickerProps } from "./PicturePicker";
export { CropDialog, type CropDialogProps, type CropPicture } from "./CropDialog";
export {
  AgentPortraitPicker,
  randomPortrait,
  shufflePortrait,
  type AgentPortraitPickerProps,
} from "./AgentPortraitPicker";
export {
  PICTURE_TYPES,
  MAX_PICTURE_BYTES,
  pictureFileProblem,
  openPicture,
  encodeSquare,
  readAsDataUrl,
} from "./picture";
