import { useState, type MouseEvent } from "react";
import { openLink as systemOpen } from "../../desktop";
import { Icon, IconButton } from "../../ui";
import { LINK_PICTURE, LINK_PICTURE_ONLY, boxStyle } from "../files/box";
import { previewColor } from "./color";
import type { LinkPreview } from "./previewCache";
import "./links.css";

export interface PreviewCardProps {
  preview: LinkPreview;
  /** Shows "Remove this preview". */
  onRemove?: () => void;
  /** The composer's small card: a large picture shows as a thumbnail. */
  compact?: boolean;
  /** Where links go; the system opener by default. */
  open?: (url: string) => void;
}

function hostOf(url: string): string {
  try {
    return new URL(url).hostname;
  } catch {
    return url;
  }
}

function SiteIcon({ src }: { src: string | null }) {
  const [failed, setFailed] = useState(false);
  if (!src || failed) return <Icon name="globe" size={16} className="pm-link-card__icon" />;
  return (
    <img
      className="pm-link-card__icon"
      src={src}
      alt=""
      width={16}
      height={16}
      referrerPolicy="no-referrer"
      onError={() => setFailed(true)}
    />
  );
}

/** A link's preview: site, title, description and picture; every link opens outside the app. */
export function PreviewCard({ preview, onRemove, compact, open = systemOpen }: PreviewCardProps) {
  const color = previewColor(preview.color);
  const follow = (e: MouseEvent) => {
    e.preventDefault();
    open(preview.url);
  };
  const picture = preview.image
    ? preview.imageOnly
      ? "only"
      : preview.imageLarge && !compact
        ? "large"
        : "thumb"
    : null;
  const image = preview.image && (
    <a
      href={preview.url}
      className={`pm-link-card__picture pm-link-card__picture--${picture}`}
      onClick={follow}
      tabIndex={picture === "only" ? undefined : -1}
      aria-label={picture === "only" ? (preview.title ?? preview.url) : undefined}
      // Shaped before the picture arrives, so the row never grows when it does.
      style={
        picture === "only"
          ? boxStyle(LINK_PICTURE_ONLY)
          : picture === "large"
            ? boxStyle(LINK_PICTURE)
            : undefined
      }
    >
      <img src={preview.image} alt="" loading="lazy" referrerPolicy="no-referrer" />
    </a>
  );

  return (
    <div
      className={`pm-link-card${compact ? " pm-link-card--compact" : ""}`}
      // One property, and only a value that reads as a colour.
      style={color ? { borderInlineStartColor: color } : undefined}
    >
      {picture === "only" ? (
        image
      ) : (
        <div className="pm-link-card__main">
          <div className="pm-link-card__text">
            <div className="pm-link-card__site">
              <SiteIcon src={preview.icon} />
              <span>{preview.siteName ?? hostOf(preview.url)}</span>
            </div>
            {preview.title && (
              <a className="pm-link-card__title" href={preview.url} onClick={follow}>
                {preview.title}
              </a>
            )}
            {preview.description && (
              <p className="pm-link-card__description">{preview.description}</p>
            )}
          </div>
          {picture === "thumb" && image}
        </div>
      )}
      {picture === "large" && image}
      {onRemove && (
        <IconButton
          icon="x"
          size="sm"
          label="Remove this preview"
          className="pm-link-card__remove"
          onClick={onRemove}
        />
      )}
    </div>
  );
}
