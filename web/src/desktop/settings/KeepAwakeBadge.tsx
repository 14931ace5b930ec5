import { useToast } from "../../ui";
import { Icon } from "../../ui";
import { nativeHost, platformOf, platformWord, type DesktopHost } from "../host";
import { keepAwakeStatus, shortStatus } from "./keepAwake";
import { useKeepAwake } from "./useKeepAwake";

export interface KeepAwakeBadgeProps {
  /** Icon only, for the narrow sidebar. */
  rail?: boolean;
  /** Opens Settings at {tab: "account"}. */
  onOpen(): void;
  host?: DesktopHost;
}

/** The sidebar's keep-awake badge, shown while something keeps the computer awake. */
export function KeepAwakeBadge({ rail, onOpen, host = nativeHost }: KeepAwakeBadgeProps) {
  const toast = useToast();
  const { state, now } = useKeepAwake(host, (m) => toast(m, { tone: "danger" }));
  const text = shortStatus(state, now);
  if (!state || !text) return null;
  const status = keepAwakeStatus(state, now, platformWord(platformOf(host.userAgent)));
  return (
    <button
      type="button"
      className="pm-btn pm-btn--ghost pm-btn--sm"
      title={`${status.title}. ${status.detail}`}
      aria-label={rail ? text : undefined}
      onClick={onOpen}
    >
      <Icon name="coffee" size={14} />
      {!rail && text}
    </button>
  );
}
