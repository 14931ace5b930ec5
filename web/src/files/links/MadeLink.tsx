// What the share dialogs show once a link is made: until when, the address, Copy and Open.
import { openLink } from "../../desktop";
import { Button } from "../../ui";
import type { PublicLink } from "./client";
import { useCopyLink } from "./copy";
import { longDay } from "./expiry";
import "./links.css";

export function MadeLink({ link }: { link: PublicLink }) {
  const copy = useCopyLink();
  const until = link.expiresAt ? longDay(new Date(link.expiresAt)) : "it's revoked";
  return (
    <>
      <p className="pm-share__lead">Anyone with this link can see it until {until}.</p>
      {link.url && (
        <div className="pm-share__made">
          <input className="pm-share__url" readOnly value={link.url} aria-label="Link" />
          <Button variant="secondary" icon="copy" onClick={() => void copy(link.url!)}>
            Copy
          </Button>
          <Button variant="secondary" icon="external-link" onClick={() => openLink(link.url!)}>
            Open
          </Button>
        </div>
      )}
    </>
  );
}
