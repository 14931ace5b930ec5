// The lucide drawings behind the icon names and room glyphs. Loaded on first use, in its own
// chunk, so the first paint does not carry every drawing.
import type { LucideIcon } from "lucide-react";
import AccessibilityIcon from "lucide-react/icons/accessibility";
import ActivityIcon from "lucide-react/icons/activity";
import AlarmClockIcon from "lucide-react/icons/alarm-clock";
import AnchorIcon from "lucide-react/icons/anchor";
import ArchiveIcon from "lucide-react/icons/archive";
import ArrowLeftIcon from "lucide-react/icons/arrow-left";
import ArrowRightIcon from "lucide-react/icons/arrow-right";
import ArrowRightLeftIcon from "lucide-react/icons/arrow-right-left";
import ArrowUpIcon from "lucide-react/icons/arrow-up";
import AtSignIcon from "lucide-react/icons/at-sign";
import AudioLinesIcon from "lucide-react/icons/audio-lines";
import BadgeCheckIcon from "lucide-react/icons/badge-check";
import BellIcon from "lucide-react/icons/bell";
import BellOffIcon from "lucide-react/icons/bell-off";
import BoldIcon from "lucide-react/icons/bold";
import BookOpenIcon from "lucide-react/icons/book-open";
import BookmarkIcon from "lucide-react/icons/bookmark";
import BookmarkCheckIcon from "lucide-react/icons/bookmark-check";
import BotIcon from "lucide-react/icons/bot";
import BrainIcon from "lucide-react/icons/brain";
import BriefcaseIcon from "lucide-react/icons/briefcase";
import BugIcon from "lucide-react/icons/bug";
import Building2Icon from "lucide-react/icons/building-2";
import CalendarIcon from "lucide-react/icons/calendar";
import CalendarCheckIcon from "lucide-react/icons/calendar-check";
import CalendarClockIcon from "lucide-react/icons/calendar-clock";
import CalendarDaysIcon from "lucide-react/icons/calendar-days";
import CalendarPlusIcon from "lucide-react/icons/calendar-plus";
import CalendarXIcon from "lucide-react/icons/calendar-x";
import CameraIcon from "lucide-react/icons/camera";
import CaptionsIcon from "lucide-react/icons/captions";
import CaseSensitiveIcon from "lucide-react/icons/case-sensitive";
import ChartColumnIcon from "lucide-react/icons/chart-column";
import CheckIcon from "lucide-react/icons/check";
import CheckCheckIcon from "lucide-react/icons/check-check";
import ChevronDownIcon from "lucide-react/icons/chevron-down";
import ChevronLeftIcon from "lucide-react/icons/chevron-left";
import ChevronRightIcon from "lucide-react/icons/chevron-right";
import ChevronsUpDownIcon from "lucide-react/icons/chevrons-up-down";
import CircleIcon from "lucide-react/icons/circle";
import CircleAlertIcon from "lucide-react/icons/circle-alert";
import CircleCheckIcon from "lucide-react/icons/circle-check";
import CircleDotIcon from "lucide-react/icons/circle-dot";
import CircleHelpIcon from "lucide-react/icons/circle-help";
import CircleSlashIcon from "lucide-react/icons/circle-slash";
import CircleStopIcon from "lucide-react/icons/circle-stop";
import ClipboardListIcon from "lucide-react/icons/clipboard-list";
import ClockIcon from "lucide-react/icons/clock";
import CloudIcon from "lucide-react/icons/cloud";
import CodeIcon from "lucide-react/icons/code";
import CodeXmlIcon from "lucide-react/icons/code-xml";
import CoffeeIcon from "lucide-react/icons/coffee";
import Columns2Icon from "lucide-react/icons/columns-2";
import CompassIcon from "lucide-react/icons/compass";
import CopyIcon from "lucide-react/icons/copy";
import CpuIcon from "lucide-react/icons/cpu";
import CrownIcon from "lucide-react/icons/crown";
import DatabaseIcon from "lucide-react/icons/database";
import DoorOpenIcon from "lucide-react/icons/door-open";
import DownloadIcon from "lucide-react/icons/download";
import EllipsisIcon from "lucide-react/icons/ellipsis";
import EraserIcon from "lucide-react/icons/eraser";
import ExternalLinkIcon from "lucide-react/icons/external-link";
import EyeIcon from "lucide-react/icons/eye";
import EyeOffIcon from "lucide-react/icons/eye-off";
import FileIcon from "lucide-react/icons/file";
import FileArchiveIcon from "lucide-react/icons/file-archive";
import FileCode2Icon from "lucide-react/icons/file-code-2";
import FileDiffIcon from "lucide-react/icons/file-diff";
import FilePenIcon from "lucide-react/icons/file-pen";
import FileTextIcon from "lucide-react/icons/file-text";
import FileTypeIcon from "lucide-react/icons/file-type";
import FlagIcon from "lucide-react/icons/flag";
import FlameIcon from "lucide-react/icons/flame";
import FlaskConicalIcon from "lucide-react/icons/flask-conical";
import FolderIcon from "lucide-react/icons/folder";
import FolderOpenIcon from "lucide-react/icons/folder-open";
import ForwardIcon from "lucide-react/icons/forward";
import Gamepad2Icon from "lucide-react/icons/gamepad-2";
import GaugeIcon from "lucide-react/icons/gauge";
import GemIcon from "lucide-react/icons/gem";
import GiftIcon from "lucide-react/icons/gift";
import GitBranchIcon from "lucide-react/icons/git-branch";
import GitCommitIcon from "lucide-react/icons/git-commit";
import GitMergeIcon from "lucide-react/icons/git-merge";
import GitPullRequestIcon from "lucide-react/icons/git-pull-request";
import GitPullRequestClosedIcon from "lucide-react/icons/git-pull-request-closed";
import GitPullRequestDraftIcon from "lucide-react/icons/git-pull-request-draft";
import GlobeIcon from "lucide-react/icons/globe";
import GraduationCapIcon from "lucide-react/icons/graduation-cap";
import GripVerticalIcon from "lucide-react/icons/grip-vertical";
import HamburgerIcon from "lucide-react/icons/hamburger";
import HandIcon from "lucide-react/icons/hand";
import HardDriveIcon from "lucide-react/icons/hard-drive";
import HashIcon from "lucide-react/icons/hash";
import Heading1Icon from "lucide-react/icons/heading-1";
import Heading2Icon from "lucide-react/icons/heading-2";
import Heading3Icon from "lucide-react/icons/heading-3";
import HeadphonesIcon from "lucide-react/icons/headphones";
import HeartIcon from "lucide-react/icons/heart";
import HistoryIcon from "lucide-react/icons/history";
import HourglassIcon from "lucide-react/icons/hourglass";
import HouseIcon from "lucide-react/icons/house";
import IdCardIcon from "lucide-react/icons/id-card";
import ImageIcon from "lucide-react/icons/image";
import ImageDownIcon from "lucide-react/icons/image-down";
import InboxIcon from "lucide-react/icons/inbox";
import InfoIcon from "lucide-react/icons/info";
import ItalicIcon from "lucide-react/icons/italic";
import KanbanIcon from "lucide-react/icons/kanban";
import KeyRoundIcon from "lucide-react/icons/key-round";
import KeyboardIcon from "lucide-react/icons/keyboard";
import LaptopIcon from "lucide-react/icons/laptop";
import LayoutDashboardIcon from "lucide-react/icons/layout-dashboard";
import LeafIcon from "lucide-react/icons/leaf";
import LightbulbIcon from "lucide-react/icons/lightbulb";
import LinkIcon from "lucide-react/icons/link";
import ListIcon from "lucide-react/icons/list";
import ListChecksIcon from "lucide-react/icons/list-checks";
import ListFilterIcon from "lucide-react/icons/list-filter";
import ListOrderedIcon from "lucide-react/icons/list-ordered";
import ListTodoIcon from "lucide-react/icons/list-todo";
import LoaderIcon from "lucide-react/icons/loader";
import LockIcon from "lucide-react/icons/lock";
import LockOpenIcon from "lucide-react/icons/lock-open";
import LogOutIcon from "lucide-react/icons/log-out";
import MailIcon from "lucide-react/icons/mail";
import MailOpenIcon from "lucide-react/icons/mail-open";
import MapIcon from "lucide-react/icons/map";
import Maximize2Icon from "lucide-react/icons/maximize-2";
import MegaphoneIcon from "lucide-react/icons/megaphone";
import MessageCircleIcon from "lucide-react/icons/message-circle";
import MessageSquareIcon from "lucide-react/icons/message-square";
import MessageSquareReplyIcon from "lucide-react/icons/message-square-reply";
import MessagesSquareIcon from "lucide-react/icons/messages-square";
import MicIcon from "lucide-react/icons/mic";
import MicOffIcon from "lucide-react/icons/mic-off";
import Minimize2Icon from "lucide-react/icons/minimize-2";
import MinusIcon from "lucide-react/icons/minus";
import MonitorIcon from "lucide-react/icons/monitor";
import MonitorOffIcon from "lucide-react/icons/monitor-off";
import MoonIcon from "lucide-react/icons/moon";
import MountainIcon from "lucide-react/icons/mountain";
import MousePointer2Icon from "lucide-react/icons/mouse-pointer-2";
import MoveUpRightIcon from "lucide-react/icons/move-up-right";
import MusicIcon from "lucide-react/icons/music";
import NetworkIcon from "lucide-react/icons/network";
import PackageIcon from "lucide-react/icons/package";
import PaletteIcon from "lucide-react/icons/palette";
import PanelLeftCloseIcon from "lucide-react/icons/panel-left-close";
import PanelLeftOpenIcon from "lucide-react/icons/panel-left-open";
import PanelRightIcon from "lucide-react/icons/panel-right";
import PaperclipIcon from "lucide-react/icons/paperclip";
import PauseIcon from "lucide-react/icons/pause";
import PawPrintIcon from "lucide-react/icons/paw-print";
import PenLineIcon from "lucide-react/icons/pen-line";
import PencilIcon from "lucide-react/icons/pencil";
import PhoneIcon from "lucide-react/icons/phone";
import PhoneOffIcon from "lucide-react/icons/phone-off";
import PinIcon from "lucide-react/icons/pin";
import PinOffIcon from "lucide-react/icons/pin-off";
import PlaneIcon from "lucide-react/icons/plane";
import PlayIcon from "lucide-react/icons/play";
import PlugZapIcon from "lucide-react/icons/plug-zap";
import PlusIcon from "lucide-react/icons/plus";
import PresentationIcon from "lucide-react/icons/presentation";
import PuzzleIcon from "lucide-react/icons/puzzle";
import ReceiptIcon from "lucide-react/icons/receipt";
import RefreshCwIcon from "lucide-react/icons/refresh-cw";
import RepeatIcon from "lucide-react/icons/repeat";
import RocketIcon from "lucide-react/icons/rocket";
import RotateCcwIcon from "lucide-react/icons/rotate-ccw";
import RulerIcon from "lucide-react/icons/ruler";
import ScanSearchIcon from "lucide-react/icons/scan-search";
import ScreenShareIcon from "lucide-react/icons/screen-share";
import ScreenShareOffIcon from "lucide-react/icons/screen-share-off";
import SearchIcon from "lucide-react/icons/search";
import SearchXIcon from "lucide-react/icons/search-x";
import SendHorizontalIcon from "lucide-react/icons/send-horizontal";
import ServerIcon from "lucide-react/icons/server";
import SettingsIcon from "lucide-react/icons/settings";
import Settings2Icon from "lucide-react/icons/settings-2";
import ShareIcon from "lucide-react/icons/share";
import SheetIcon from "lucide-react/icons/sheet";
import ShieldIcon from "lucide-react/icons/shield";
import ShieldAlertIcon from "lucide-react/icons/shield-alert";
import ShieldCheckIcon from "lucide-react/icons/shield-check";
import ShoppingCartIcon from "lucide-react/icons/shopping-cart";
import SlashIcon from "lucide-react/icons/slash";
import SmartphoneIcon from "lucide-react/icons/smartphone";
import SmileIcon from "lucide-react/icons/smile";
import SmilePlusIcon from "lucide-react/icons/smile-plus";
import SnowflakeIcon from "lucide-react/icons/snowflake";
import SparkleIcon from "lucide-react/icons/sparkle";
import SparklesIcon from "lucide-react/icons/sparkles";
import SplitIcon from "lucide-react/icons/split";
import SquareIcon from "lucide-react/icons/square";
import SquareCodeIcon from "lucide-react/icons/square-code";
import SquarePenIcon from "lucide-react/icons/square-pen";
import SquareTerminalIcon from "lucide-react/icons/square-terminal";
import StarIcon from "lucide-react/icons/star";
import StickerIcon from "lucide-react/icons/sticker";
import StoreIcon from "lucide-react/icons/store";
import StrikethroughIcon from "lucide-react/icons/strikethrough";
import SunIcon from "lucide-react/icons/sun";
import TableIcon from "lucide-react/icons/table";
import TagIcon from "lucide-react/icons/tag";
import TargetIcon from "lucide-react/icons/target";
import TelescopeIcon from "lucide-react/icons/telescope";
import TerminalIcon from "lucide-react/icons/terminal";
import TextQuoteIcon from "lucide-react/icons/text-quote";
import TicketIcon from "lucide-react/icons/ticket";
import Trash2Icon from "lucide-react/icons/trash-2";
import TreePineIcon from "lucide-react/icons/tree-pine";
import TriangleAlertIcon from "lucide-react/icons/triangle-alert";
import TrophyIcon from "lucide-react/icons/trophy";
import TypeIcon from "lucide-react/icons/type";
import UmbrellaIcon from "lucide-react/icons/umbrella";
import UnderlineIcon from "lucide-react/icons/underline";
import Undo2Icon from "lucide-react/icons/undo-2";
import UnlinkIcon from "lucide-react/icons/unlink";
import UploadIcon from "lucide-react/icons/upload";
import UserIcon from "lucide-react/icons/user";
import UserMinusIcon from "lucide-react/icons/user-minus";
import UserPlusIcon from "lucide-react/icons/user-plus";
import UsersIcon from "lucide-react/icons/users";
import VideoIcon from "lucide-react/icons/video";
import VideoOffIcon from "lucide-react/icons/video-off";
import VolleyballIcon from "lucide-react/icons/volleyball";
import Volume2Icon from "lucide-react/icons/volume-2";
import WalletIcon from "lucide-react/icons/wallet";
import WebhookIcon from "lucide-react/icons/webhook";
import WifiOffIcon from "lucide-react/icons/wifi-off";
import WorkflowIcon from "lucide-react/icons/workflow";
import WrenchIcon from "lucide-react/icons/wrench";
import XIcon from "lucide-react/icons/x";
import ZapIcon from "lucide-react/icons/zap";
import ZoomInIcon from "lucide-react/icons/zoom-in";
import ZoomOutIcon from "lucide-react/icons/zoom-out";

export const LUCIDE: Record<string, LucideIcon> = {
  accessibility: AccessibilityIcon,
  activity: ActivityIcon,
  "alarm-clock": AlarmClockIcon,
  anchor: AnchorIcon,
  archive: ArchiveIcon,
  "arrow-left": ArrowLeftIcon,
  "arrow-right": ArrowRightIcon,
  "arrow-right-left": ArrowRightLeftIcon,
  "arrow-up": ArrowUpIcon,
  "at-sign": AtSignIcon,
  "audio-lines": AudioLinesIcon,
  "badge-check": BadgeCheckIcon,
  bell: BellIcon,
  "bell-off": BellOffIcon,
  bold: BoldIcon,
  "book-open": BookOpenIcon,
  bookmark: BookmarkIcon,
  "bookmark-check": BookmarkCheckIcon,
  bot: BotIcon,
  brain: BrainIcon,
  briefcase: BriefcaseIcon,
  bug: BugIcon,
  "building-2": Building2Icon,
  calendar: CalendarIcon,
  "calendar-check": CalendarCheckIcon,
  "calendar-clock": CalendarClockIcon,
  "calendar-days": CalendarDaysIcon,
  "calendar-plus": CalendarPlusIcon,
  "calendar-x": CalendarXIcon,
  camera: CameraIcon,
  captions: CaptionsIcon,
  "case-sensitive": CaseSensitiveIcon,
  "chart-column": ChartColumnIcon,
  check: CheckIcon,
  "check-check": CheckCheckIcon,
  "chevron-down": ChevronDownIcon,
  "chevron-left": ChevronLeftIcon,
  "chevron-right": ChevronRightIcon,
  "chevrons-up-down": ChevronsUpDownIcon,
  circle: CircleIcon,
  "circle-alert": CircleAlertIcon,
  "circle-check": CircleCheckIcon,
  "circle-dot": CircleDotIcon,
  "circle-help": CircleHelpIcon,
  "circle-slash": CircleSlashIcon,
  "circle-stop": CircleStopIcon,
  "clipboard-list": ClipboardListIcon,
  clock: ClockIcon,
  cloud: CloudIcon,
  code: CodeIcon,
  "code-xml": CodeXmlIcon,
  coffee: CoffeeIcon,
  "columns-2": Columns2Icon,
  compass: CompassIcon,
  copy: CopyIcon,
  cpu: CpuIcon,
  crown: CrownIcon,
  database: DatabaseIcon,
  "door-open": DoorOpenIcon,
  download: DownloadIcon,
  ellipsis: EllipsisIcon,
  eraser: EraserIcon,
  "external-link": ExternalLinkIcon,
  eye: EyeIcon,
  "eye-off": EyeOffIcon,
  file: FileIcon,
  "file-archive": FileArchiveIcon,
  "file-code-2": FileCode2Icon,
  "file-diff": FileDiffIcon,
  "file-pen": FilePenIcon,
  "file-text": FileTextIcon,
  "file-type": FileTypeIcon,
  flag: FlagIcon,
  flame: FlameIcon,
  "flask-conical": FlaskConicalIcon,
  folder: FolderIcon,
  "folder-open": FolderOpenIcon,
  forward: ForwardIcon,
  "gamepad-2": Gamepad2Icon,
  gauge: GaugeIcon,
  gem: GemIcon,
  gift: GiftIcon,
  "git-branch": GitBranchIcon,
  "git-commit": GitCommitIcon,
  "git-merge": GitMergeIcon,
  "git-pull-request": GitPullRequestIcon,
  "git-pull-request-closed": GitPullRequestClosedIcon,
  "git-pull-request-draft": GitPullRequestDraftIcon,
  globe: GlobeIcon,
  "graduation-cap": GraduationCapIcon,
  "grip-vertical": GripVerticalIcon,
  hamburger: HamburgerIcon,
  hand: HandIcon,
  "hard-drive": HardDriveIcon,
  hash: HashIcon,
  "heading-1": Heading1Icon,
  "heading-2": Heading2Icon,
  "heading-3": Heading3Icon,
  headphones: HeadphonesIcon,
  heart: HeartIcon,
  history: HistoryIcon,
  hourglass: HourglassIcon,
  house: HouseIcon,
  "id-card": IdCardIcon,
  image: ImageIcon,
  "image-down": ImageDownIcon,
  inbox: InboxIcon,
  info: InfoIcon,
  italic: ItalicIcon,
  kanban: KanbanIcon,
  "key-round": KeyRoundIcon,
  keyboard: KeyboardIcon,
  laptop: LaptopIcon,
  "layout-dashboard": LayoutDashboardIcon,
  leaf: LeafIcon,
  lightbulb: LightbulbIcon,
  link: LinkIcon,
  list: ListIcon,
  "list-checks": ListChecksIcon,
  "list-filter": ListFilterIcon,
  "list-ordered": ListOrderedIcon,
  "list-todo": ListTodoIcon,
  loader: LoaderIcon,
  lock: LockIcon,
  "lock-open": LockOpenIcon,
  "log-out": LogOutIcon,
  mail: MailIcon,
  "mail-open": MailOpenIcon,
  map: MapIcon,
  "maximize-2": Maximize2Icon,
  megaphone: MegaphoneIcon,
  "message-circle": MessageCircleIcon,
  "message-square": MessageSquareIcon,
  "message-square-reply": MessageSquareReplyIcon,
  "messages-square": MessagesSquareIcon,
  mic: MicIcon,
  "mic-off": MicOffIcon,
  "minimize-2": Minimize2Icon,
  minus: MinusIcon,
  monitor: MonitorIcon,
  "monitor-off": MonitorOffIcon,
  moon: MoonIcon,
  mountain: MountainIcon,
  "mouse-pointer-2": MousePointer2Icon,
  "move-up-right": MoveUpRightIcon,
  music: MusicIcon,
  network: NetworkIcon,
  package: PackageIcon,
  palette: PaletteIcon,
  "panel-left-close": PanelLeftCloseIcon,
  "panel-left-open": PanelLeftOpenIcon,
  "panel-right": PanelRightIcon,
  paperclip: PaperclipIcon,
  pause: PauseIcon,
  "paw-print": PawPrintIcon,
  "pen-line": PenLineIcon,
  pencil: PencilIcon,
  phone: PhoneIcon,
  "phone-off": PhoneOffIcon,
  pin: PinIcon,
  "pin-off": PinOffIcon,
  plane: PlaneIcon,
  play: PlayIcon,
  "plug-zap": PlugZapIcon,
  plus: PlusIcon,
  presentation: PresentationIcon,
  puzzle: PuzzleIcon,
  receipt: ReceiptIcon,
  "refresh-cw": RefreshCwIcon,
  repeat: RepeatIcon,
  rocket: RocketIcon,
  "rotate-ccw": RotateCcwIcon,
  ruler: RulerIcon,
  "scan-search": ScanSearchIcon,
  "screen-share": ScreenShareIcon,
  "screen-share-off": ScreenShareOffIcon,
  search: SearchIcon,
  "search-x": SearchXIcon,
  "send-horizontal": SendHorizontalIcon,
  server: ServerIcon,
  settings: SettingsIcon,
  "settings-2": Settings2Icon,
  share: ShareIcon,
  sheet: SheetIcon,
  shield: ShieldIcon,
  "shield-alert": ShieldAlertIcon,
  "shield-check": ShieldCheckIcon,
  "shopping-cart": ShoppingCartIcon,
  slash: SlashIcon,
  smartphone: SmartphoneIcon,
  smile: SmileIcon,
  "smile-plus": SmilePlusIcon,
  snowflake: SnowflakeIcon,
  sparkle: SparkleIcon,
  sparkles: SparklesIcon,
  split: SplitIcon,
  square: SquareIcon,
  "square-code": SquareCodeIcon,
  "square-pen": SquarePenIcon,
  "square-terminal": SquareTerminalIcon,
  star: StarIcon,
  sticker: StickerIcon,
  store: StoreIcon,
  strikethrough: StrikethroughIcon,
  sun: SunIcon,
  table: TableIcon,
  tag: TagIcon,
  target: TargetIcon,
  telescope: TelescopeIcon,
  terminal: TerminalIcon,
  "text-quote": TextQuoteIcon,
  ticket: TicketIcon,
  "trash-2": Trash2Icon,
  "tree-pine": TreePineIcon,
  "triangle-alert": TriangleAlertIcon,
  trophy: TrophyIcon,
  type: TypeIcon,
  umbrella: UmbrellaIcon,
  underline: UnderlineIcon,
  "undo-2": Undo2Icon,
  unlink: UnlinkIcon,
  upload: UploadIcon,
  user: UserIcon,
  "user-minus": UserMinusIcon,
  "user-plus": UserPlusIcon,
  users: UsersIcon,
  video: VideoIcon,
  "video-off": VideoOffIcon,
  volleyball: VolleyballIcon,
  "volume-2": Volume2Icon,
  wallet: WalletIcon,
  webhook: WebhookIcon,
  "wifi-off": WifiOffIcon,
  workflow: WorkflowIcon,
  wrench: WrenchIcon,
  x: XIcon,
  zap: ZapIcon,
  "zoom-in": ZoomInIcon,
  "zoom-out": ZoomOutIcon,
};
