// The design system: import components from here.
import "../styles/index.css";
import "./kit.css";

export { Button, IconButton, ConfirmButton, Badge, CONFIRM_ARM_MS } from "./Button";
export type { ButtonProps, IconButtonProps, ConfirmButtonProps, BadgeProps } from "./Button";
export { Spinner } from "./Spinner";
export { Field, TextInput, TextArea, Choices, Toggle, useFieldControl } from "./fields";
export type { ChoiceOption } from "./fields";
export { Select } from "./Select";
export type { SelectProps } from "./Select";
export { SearchSelect } from "./SearchSelect";
export type { SelectOption, SelectOptionInput } from "./selectLogic";
export {
  Banner,
  Divider,
  EmptyState,
  PaneHeader,
  Steps,
  Tabs,
  Skeleton,
  MentionChip,
  ConnectionPill,
} from "./parts";
export type { Step } from "./parts";
export { ToastProvider, ToastRegion, useToast, TOAST_MS } from "./Toast";
export type { ToastOptions } from "./Toast";
export { TerminalBlock } from "./TerminalBlock";
export { useCopyFeedback, useCopyToast, COPY_FAILED_TEXT } from "./copyFeedback";
export { SecretValue } from "./SecretValue";
export { Modal } from "./Modal";
export { Echo, EchoText } from "./Echo";
export { Isolate } from "./Isolate";
export type { IsolateProps } from "./Isolate";
export { ClipboardProvider, useCopyText, browserCopyText } from "./clipboard";
export type { CopyText } from "./clipboard";
export { PopoutDocumentProvider, usePopoutDocument } from "./popout";
export { menuKeyDown, menuMove, menuStep, MENU_ITEMS } from "./menuKeys";
export type { MenuKeyOptions } from "./menuKeys";
export type { PopoutDocument } from "./popout";
export { Icon, IconStyleProvider, isBrand } from "./icons/Icon";
export type { IconStyle } from "./icons/Icon";
export type { IconName, BrandName } from "./icons/names";
export { preloadIcons } from "./icons/iconSet";
export { AgentMark, AgentPairMark, ProductMark } from "./icons/marks";
export { RoomGlyph } from "./icons/RoomGlyph";
export { ROOM_GLYPHS, BASIC_GLYPH_COUNT } from "./icons/glyphs";
export type { RoomGlyphKey } from "./icons/glyphs";
export { Avatar, BotAvatar, StatusDot, personAvatar } from "./avatar/Avatar";
export type { AvatarPerson } from "./avatar/Avatar";
export { AgentPortrait, AgentDirectoryProvider } from "./avatar/AgentPortrait";
export type { AgentDirectory, AgentPictureInfo } from "./avatar/AgentPortrait";
export { avatarColor, spriteFace } from "./avatar/hashes";
export {
  PORTRAIT_IDS,
  portraitUrl,
  portraitScope,
  readPortraitChoice,
  writePortraitChoice,
  ensurePortraitChoice,
  isPortraitId,
} from "./avatar/portraitChoice";
export type { PortraitChoice, PortraitId } from "./avatar/portraitChoice";
export { registerHandlePhoto } from "./avatar/photos";
export { DayPicker } from "./pickers/DayPicker";
export { CalendarMonth } from "./pickers/Calendar";
export type { CalendarCell, CalendarMonthProps } from "./pickers/Calendar";
export { TimePicker } from "./pickers/TimePicker";
export { DateTimePicker } from "./pickers/DateTimePicker";
export { useWidth } from "./useWidth";
