// Blocks that show content: texts, layout, code, lists, media, chips and diffs.
import { useContext, useState } from "react";
import { webUrl } from "../../lib/markdown";
import { Icon, type IconName } from "../../ui";
import type { Block, BlockElement } from "../types";
import { useBlocksEnv, RenderBlockContext } from "./env";
import { BlockElementView } from "./elements";
import { columnPrefix, detailsPrefix, placeBlocks, toneOf, type Tone } from "./logic";
import { listOf, MemberChip, Md, Pill, str } from "./parts";
import { diffLineKind, diffRows, type DiffKind } from "./diffRows";

interface BlockProps {
  block: Block;
  id: string;
}

export function HeaderBlock({ block }: BlockProps) {
  return <h3 className="pm-blocks__header">{str(block.text)}</h3>;
}

export function SectionBlock({ block, id }: BlockProps) {
  const fields = listOf<{ label?: unknown; value?: unknown }>(block.fields);
  const accessory = block.accessory as (BlockElement & { url?: unknown; alt?: unknown }) | null;
  let side: React.ReactNode = null;
  if (accessory && typeof accessory === "object") {
    const picture = accessory.type === "image" ? webUrl(accessory.url) : null;
    side =
      accessory.type === "image" ? (
        picture ? (
          <img
            className="pm-blocks__accessory-img"
            src={picture}
            alt={str(accessory.alt)}
            width={72}
            height={72}
            loading="lazy"
          />
        ) : null
      ) : (
        <BlockElementView element={accessory} blockId={id} />
      );
  }
  return (
    <div className="pm-blocks__section">
      <div className="pm-blocks__section-main">
        <Md text={block.text} />
        {fields.length > 0 && (
          <div className="pm-blocks__fields">
            {fields.map((f, i) => (
              <div key={i} className="pm-blocks__fieldpair">
                <div className="pm-blocks__fieldlabel">{str(f.label)}</div>
                <Md text={f.value} />
              </div>
            ))}
          </div>
        )}
      </div>
      {side && <div className="pm-blocks__accessory">{side}</div>}
    </div>
  );
}

export function ContextBlock({ block }: BlockProps) {
  const items = listOf<{ type?: unknown; text?: unknown; url?: unknown; alt?: unknown }>(
    block.elements,
  );
  return (
    <div className="pm-blocks__context">
      {items.map((item, i) => {
        const raw = item as Record<string, unknown>;
        if (item.type === "image") {
          const picture = webUrl(item.url);
          return picture ? (
            <img key={i} src={picture} alt={str(item.alt)} width={16} height={16} />
          ) : null;
        }
        if (item.type === "member" || item.type === "person" || item.type === "user") {
          return <MemberChip key={i} id={raw.member ?? raw.id} />;
        }
        return <Md key={i} text={item.text} className="pm-blocks__context-text" />;
      })}
    </div>
  );
}

function width(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 1;
}

export function ColumnsBlock({ block, id }: BlockProps) {
  const render = useContext(RenderBlockContext);
  const columns = listOf<{ width?: unknown; blocks?: unknown }>(block.columns);
  return (
    <div
      className="pm-blocks__columns"
      style={{ gridTemplateColumns: columns.map((c) => `${width(c.width)}fr`).join(" ") }}
    >
      {columns.map((column, c) => (
        <div key={c} className="pm-blocks__column">
          {placeBlocks(listOf<Block>(column.blocks), columnPrefix(id, c)).map((p) => (
            <div key={p.id}>{render(p.block, p.id)}</div>
          ))}
        </div>
      ))}
    </div>
  );
}

const CALLOUT_ICONS: Record<Tone, IconName> = {
  info: "info",
  tip: "lightbulb",
  success: "circle-check",
  warning: "triangle-alert",
  danger: "circle-alert",
  note: "file-text",
  neutral: "info",
  merged: "git-merge",
};

// Names a callout may ask for; others fall back to its tone's icon.
const CALLOUT_CHOICES = new Set<string>([
  ...Object.values(CALLOUT_ICONS),
  "bell",
  "bug",
  "calendar",
  "check",
  "clock",
  "flag",
  "heart",
  "link",
  "lock",
  "rocket",
  "shield-alert",
  "shield-check",
  "sparkle",
  "star",
  "user",
  "users",
  "zap",
]);

export function CalloutBlock({ block }: BlockProps) {
  const tone = toneOf(block.tone);
  const [open, setOpen] = useState(block.collapsed !== true);
  const icon =
    typeof block.icon === "string" && CALLOUT_CHOICES.has(block.icon)
      ? (block.icon as IconName)
      : CALLOUT_ICONS[tone];
  const title = str(block.title);
  const collapsible = block.collapsed === true && !!title;
  return (
    <div className="pm-blocks__callout" data-tone={tone}>
      <Icon name={icon} size={16} className="pm-blocks__callout-icon" />
      <div className="pm-blocks__callout-body">
        {collapsible ? (
          <button
            type="button"
            className="pm-blocks__callout-title pm-blocks__callout-toggle"
            aria-expanded={open}
            onClick={() => setOpen((o) => !o)}
          >
            {title}
            <Icon name={open ? "chevron-down" : "chevron-right"} size={14} />
          </button>
        ) : (
          title && <div className="pm-blocks__callout-title">{title}</div>
        )}
        {(open || !collapsible) && <Md text={block.text} />}
      </div>
    </div>
  );
}

export function QuoteBlock({ block }: BlockProps) {
  const cite = str(block.cite);
  return (
    <blockquote className="pm-blocks__quote">
      <Md text={block.text} />
      {cite && <cite className="pm-blocks__cite">— {cite}</cite>}
    </blockquote>
  );
}

/** The lines a code block shows: the last `lines` (default 12) until all are asked for. */
export function shownLines(code: string, lines: unknown, all: boolean) {
  const list = code.replace(/\n$/, "").split("\n");
  const limit = typeof lines === "number" && lines > 0 ? Math.floor(lines) : 12;
  const cut = !all && list.length > limit;
  return { shown: cut ? list.slice(-limit) : list, total: list.length, cut };
}

export function CodeBlock({ block }: BlockProps) {
  const env = useBlocksEnv();
  const [all, setAll] = useState(false);
  const code = str(block.code ?? block.text);
  const label = [str(block.filename), str(block.language)].filter(Boolean).join(" · ") || "code";
  const { shown, total, cut } = shownLines(code, block.lines, all);
  return (
    <div className="pm-blocks__code" data-wrap={block.wrap === true || undefined}>
      <div className="pm-blocks__code-bar">
        <span className="pm-blocks__code-label">{label}</span>
        <button type="button" className="pm-blocks__code-copy" onClick={() => void env.copy(code)}>
          Copy
        </button>
      </div>
      {cut && (
        <button type="button" className="pm-blocks__code-more" onClick={() => setAll(true)}>
          Show all {total} lines
        </button>
      )}
      <pre>
        <code>{shown.join("\n")}</code>
      </pre>
    </div>
  );
}

export function ListBlock({ block }: BlockProps) {
  const items = listOf(block.items).map((item, i) => (
    <li key={i}>
      <Md text={item} />
    </li>
  ));
  return block.style === "number" ? (
    <ol className="pm-blocks__list">{items}</ol>
  ) : (
    <ul className="pm-blocks__list">{items}</ul>
  );
}

export function DetailsBlock({ block, id }: BlockProps) {
  const render = useContext(RenderBlockContext);
  return (
    <details className="pm-blocks__details">
      <summary>{str(block.summary)}</summary>
      {placeBlocks(listOf<Block>(block.blocks), detailsPrefix(id)).map((p) => (
        <div key={p.id}>{render(p.block, p.id)}</div>
      ))}
    </details>
  );
}

export function FactsBlock({ block }: BlockProps) {
  return (
    <dl className="pm-blocks__facts">
      {listOf<{ label?: unknown; value?: unknown }>(block.facts).map((f, i) => (
        <div key={i} className="pm-blocks__fact">
          <dt>{str(f.label)}</dt>
          <dd>
            <Md text={f.value} />
          </dd>
        </div>
      ))}
    </dl>
  );
}

export function StatusBlock({ block }: BlockProps) {
  return (
    <div className="pm-blocks__status">
      {listOf<{ label?: unknown; tone?: unknown }>(block.items).map((item, i) => (
        <Pill key={i} tone={item.tone}>
          {str(item.label)}
        </Pill>
      ))}
    </div>
  );
}

const STEP_MARKS: Record<string, string> = { done: "✓", failed: "✕", skipped: "–" };

export interface StepsOptions {
  /** A fold that starts open or closed; without it the steps always show. */
  open?: boolean;
  /** The title when the block has none. */
  untitled?: string;
  /** Writes each step's state in words ("Passed", "Failed"…). */
  stateWord?: (state: unknown) => string;
}

export function StepsBlock({
  block,
  open,
  untitled = "Steps",
  stateWord,
}: Pick<BlockProps, "block"> & StepsOptions) {
  const title = str(block.title) || untitled;
  const steps = (
    <ol>
      {listOf<{ label?: unknown; state?: unknown; detail?: unknown }>(block.steps).map(
        (step, i) => {
          const state = str(step.state);
          return (
            <li
              key={i}
              className="pm-blocks__step"
              data-state={STEP_MARKS[state] ? state : undefined}
            >
              <span className="pm-blocks__step-mark" aria-hidden="true">
                {STEP_MARKS[state] ?? ""}
              </span>
              {stateWord && <span className="pm-blocks__step-state">{stateWord(step.state)}</span>}
              <span className="pm-blocks__step-label">{str(step.label)}</span>
              {str(step.detail) && (
                <span className="pm-blocks__step-detail">{str(step.detail)}</span>
              )}
            </li>
          );
        },
      )}
    </ol>
  );
  if (open === undefined) {
    return (
      <div className="pm-blocks__steps">
        <div className="pm-blocks__title">{title}</div>
        {steps}
      </div>
    );
  }
  return (
    <details className="pm-blocks__steps" open={open}>
      <summary className="pm-blocks__title">{title}</summary>
      {steps}
    </details>
  );
}

function dimension(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
}

function Picture({ image }: { image: Record<string, unknown> }) {
  const url = webUrl(image.url);
  if (!url) return <span className="pm-blocks__alt">{str(image.alt)}</span>;
  return (
    <img
      className="pm-blocks__image"
      src={url}
      alt={str(image.alt)}
      title={str(image.title) || undefined}
      width={dimension(image.width)}
      height={dimension(image.height)}
      loading="lazy"
    />
  );
}

export function ImageBlock({ block }: BlockProps) {
  return (
    <figure className="pm-blocks__figure">
      <Picture image={block} />
    </figure>
  );
}

export function GalleryBlock({ block }: BlockProps) {
  return (
    <div className="pm-blocks__gallery">
      {listOf<Record<string, unknown>>(block.images).map((image, i) => (
        <Picture key={i} image={image} />
      ))}
    </div>
  );
}

export function VideoBlock({ block }: BlockProps) {
  const url = webUrl(block.url);
  if (!url) return <span className="pm-blocks__alt">{str(block.alt)}</span>;
  return (
    <video
      className="pm-blocks__video"
      src={url}
      poster={webUrl(block.poster) ?? undefined}
      title={str(block.title) || undefined}
      width={dimension(block.width)}
      height={dimension(block.height)}
      controls
      preload="none"
    />
  );
}

export function FileBlock() {
  return <div className="pm-blocks__file">A file</div>;
}

export function LinkBlock({ block }: BlockProps) {
  const env = useBlocksEnv();
  const url = str(block.url);
  const image = webUrl(block.image);
  return (
    <button
      type="button"
      className="pm-blocks__link"
      onClick={() => url && !env.readOnly && env.openLink(url)}
    >
      {image && <img className="pm-blocks__link-image" src={image} alt="" loading="lazy" />}
      <span className="pm-blocks__link-text">
        {str(block.site) && <span className="pm-blocks__link-site">{str(block.site)}</span>}
        <span className="pm-blocks__link-title">{str(block.title) || url}</span>
        {str(block.description) && (
          <span className="pm-blocks__link-description">{str(block.description)}</span>
        )}
      </span>
    </button>
  );
}

export function PersonBlock({ block }: BlockProps) {
  return <MemberChip id={block.member ?? block.id ?? block.memberId} unknown="Someone who left" />;
}

export function RoomBlock({ block }: BlockProps) {
  const env = useBlocksEnv();
  const id = str(block.room ?? block.id ?? block.roomId);
  const name = env.conversation(id)?.name ?? str(block.name);
  return (
    <span className="pm-blocks__chip pm-blocks__room">
      <Icon name="hash" size={14} />
      <span className="pm-blocks__chip-name">{name || "a room"}</span>
    </span>
  );
}

export { diffLineKind };

const DIFF_MARKS: Record<DiffKind, string> = { add: "+", del: "−", ctx: " ", hunk: "" };

/** A diff; `numbered` adds the old and new line numbers of each hunk and the line marks. */
export function DiffBlock({ block, numbered = false }: BlockProps & { numbered?: boolean }) {
  const raw = block.diff;
  const lines = Array.isArray(raw) ? raw.map(str) : str(raw).split("\n");
  return (
    <div className="pm-blocks__diff" data-numbered={numbered ? "1" : undefined}>
      {str(block.filename) && <div className="pm-blocks__diff-file">{str(block.filename)}</div>}
      <pre>
        {numbered
          ? diffRows(lines).map((row, i) => (
              <div key={i} className="pm-blocks__diff-line" data-kind={row.kind}>
                {row.kind !== "hunk" && (
                  <>
                    <span className="pm-blocks__diff-n" aria-hidden="true">
                      {row.old ?? ""}
                    </span>
                    <span className="pm-blocks__diff-n" aria-hidden="true">
                      {row.new ?? ""}
                    </span>
                    <span className="pm-blocks__diff-mark">{DIFF_MARKS[row.kind]}</span>
                  </>
                )}
                {row.text || " "}
              </div>
            ))
          : lines.map((line, i) => (
              <div key={i} className="pm-blocks__diff-line" data-kind={diffLineKind(line)}>
                {line || " "}
              </div>
            ))}
      </pre>
    </div>
  );
}
