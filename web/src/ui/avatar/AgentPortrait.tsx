import { createContext, useContext, useState, useSyncExternalStore, type ReactNode } from "react";
import spriteUrl from "./portraits.png";
import { spriteFace } from "./hashes";
import {
  isPortraitId,
  portraitChoicesVersion,
  portraitUrl,
  readPortraitChoice,
  subscribePortraitChoices,
  type PortraitChoice,
} from "./portraitChoice";

/** What the workspace knows about an agent's picture. */
export interface AgentPictureInfo {
  id: string;
  photoUrl?: string | null;
  portraitId?: string | null;
}

/** Supplied by the live workspace: the portrait scope and a lookup by id, handle or name. */
export interface AgentDirectory {
  scope: string | null;
  find(identity: string): AgentPictureInfo | undefined;
}

const EMPTY_DIRECTORY: AgentDirectory = { scope: null, find: () => undefined };
const AgentDirectoryContext = createContext<AgentDirectory>(EMPTY_DIRECTORY);

export function AgentDirectoryProvider({
  value,
  children,
}: {
  value: AgentDirectory;
  children: ReactNode;
}) {
  return <AgentDirectoryContext.Provider value={value}>{children}</AgentDirectoryContext.Provider>;
}

// Pictures that failed to load stay failed for the page's lifetime.
const failedPictures = new Set<string>();

/** The picture to try, following the rules in order, or null for the sprite face. */
export function choosePortraitPicture(
  info: AgentPictureInfo | undefined,
  choice: PortraitChoice | null,
  failed: ReadonlySet<string> = failedPictures,
): string | null {
  const serverPortrait = isPortraitId(info?.portraitId) ? portraitUrl(info.portraitId) : null;
  const candidate =
    choice?.customPhoto ??
    (choice?.pending && choice.explicit ? portraitUrl(choice.portraitId) : null) ??
    serverPortrait ??
    (choice ? portraitUrl(choice.portraitId) : null);
  const usable = (url: string | null | undefined) => (url && !failed.has(url) ? url : null);
  if (choice?.pending && choice.explicit) return usable(candidate);
  return usable(info?.photoUrl) ?? usable(candidate);
}

/** CSS that shows one face of the four-face sprite sheet. */
export function spriteStyle(identity: string): React.CSSProperties {
  const face = spriteFace(identity);
  return {
    backgroundImage: `url("${spriteUrl}")`,
    backgroundSize: "400% auto",
    backgroundPosition: `${(face * 100) / 3}% 45%`,
  };
}

export interface AgentPortraitProps {
  /** A member id, handle or display name. */
  identity: string;
  size?: number;
  className?: string;
}

export function AgentPortrait({ identity, size = 32, className }: AgentPortraitProps) {
  const directory = useContext(AgentDirectoryContext);
  useSyncExternalStore(subscribePortraitChoices, portraitChoicesVersion, portraitChoicesVersion);
  const [, setFailures] = useState(0);
  const info = directory.find(identity);
  const choice = info && directory.scope ? readPortraitChoice(directory.scope, info.id) : null;
  const picture = choosePortraitPicture(info, choice);
  const classes = `pm-portrait${className ? ` ${className}` : ""}`;
  if (picture) {
    return (
      <img
        className={classes}
        src={picture}
        alt=""
        width={size}
        height={size}
        draggable={false}
        onError={() => {
          failedPictures.add(picture);
          setFailures((n) => n + 1);
        }}
      />
    );
  }
  return (
    <span
      className={`${classes} pm-portrait--sprite`}
      aria-hidden
      style={{ width: size, height: size, ...spriteStyle(info?.id ?? identity) }}
    />
  );
}
