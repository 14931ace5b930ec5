// Pieces every card draws: links that open only http(s) addresses, titles with code parts,
// meta chips, the state pill, items, links and context.
import { Fragment, useContext, type ReactNode } from "react";
import { openLink } from "../../desktop";
import { Icon } from "../../ui";
import { BlocksContext } from "../blocks/env";
import { Md } from "../blocks/parts";
import {
  metaChip,
  plainTitle,
  titleParts,
  toneStyle,
  webUrl,
  type CardLink,
  type EventItem,
  type EventMeta,
  type EventStatus,
} from "./logic";

/** Opens an address with the system opener; nothing inside a read-only view. */
function useOpenWeb(): (url: string) => void {
  const env = useContext(BlocksContext);
  return (url) => {
    // The opener also passes mailto: and the like; cards open web pages only.
    if (!webUrl(url)) return;
    if (!env) openLink(url);
    else if (!env.readOnly) env.openLink(url);
  };
}

interface WebLinkProps {
  /** Checked again here: anything but http(s) draws as plain text. */
  url: string | null;
  className?: string;
  title?: string;
  children: ReactNode;
}

export function WebLink({ url, className, title, children }: WebLinkProps) {
  const open = useOpenWeb();
  const address = webUrl(url);
  if (!address) return <span className={className}>{children}</span>;
  return (
    <button
      type="button"
      className={`pm-evcard__link${className ? ` ${className}` : ""}`}
      title={title}
      onClick={() => open(address)}
    >
      {children}
    </button>
  );
}

export function TitleText({ title, source }: { title: string; source: string }) {
  return (
    <>
      {titleParts(title, source).map((part, i) =>
        part.code ? <code key={i}>{part.text}</code> : <Fragment key={i}>{part.text}</Fragment>,
      )}
    </>
  );
}

/** The title, a link when it has an address (titled without backquotes). */
export function CardTitle({
  title,
  source,
  url,
  className,
}: {
  title: string;
  source: string;
  url: string | null;
  className: string;
}) {
  return (
    <WebLink url={url} className={className} title={url ? plainTitle(title) : undefined}>
      <TitleText title={title} source={source} />
    </WebLink>
  );
}

export function StatePill({ status }: { status: EventStatus | null }) {
  if (!status) return null;
  return (
    <span className="pm-evcard__pill" data-style={toneStyle(status.tone)}>
      {status.label}
    </span>
  );
}

export function MetaChips({ meta }: { meta: EventMeta[] }) {
  return (
    <>
      {meta.map((m, i) => {
        const chip = metaChip(m);
        if (chip.kind === "branches") {
          return (
            <span key={i} className="pm-evcard__chip pm-evcard__branches">
              <code className="pm-evcard__branch">{chip.from}</code>
              <span className="pm-evcard__into" role="img" aria-label="into">
                →
              </span>
              <code className="pm-evcard__branch">{chip.to}</code>
            </span>
          );
        }
        if (chip.kind === "code") {
          return (
            <code key={i} className="pm-evcard__chip pm-evcard__chip--code">
              {chip.text}
            </code>
          );
        }
        return (
          <span key={i} className="pm-evcard__chip">
            {chip.parts.map((part, j) =>
              part.mark ? (
                <span key={j} className="pm-evcard__count" data-mark={part.mark}>
                  {part.text}
                </span>
              ) : (
                part.text
              ),
            )}
          </span>
        );
      })}
    </>
  );
}

export function ItemList({ items }: { items: EventItem[] }) {
  if (!items.length) return null;
  return (
    <ul className="pm-evcard__items">
      {items.map((item, i) => (
        <li key={i} className="pm-evcard__item">
          {item.label && (
            <WebLink url={item.url} className="pm-evcard__item-label">
              {item.label}
            </WebLink>
          )}
          {item.text && <span className="pm-evcard__item-text">{item.text}</span>}
        </li>
      ))}
    </ul>
  );
}

/** A card's foot: its links (with an external-link mark) and its context. */
export function CardFoot({ links, context }: { links: CardLink[]; context: string }) {
  if (!links.length && !context) return null;
  return (
    <div className="pm-evcard__foot">
      {links.map((link, i) => (
        <WebLink key={i} url={link.url} className="pm-evcard__footlink">
          {link.label}
          <Icon name="external-link" size={12} />
        </WebLink>
      ))}
      {context && <Md text={context} className="pm-evcard__context" />}
    </div>
  );
}
