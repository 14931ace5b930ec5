// A record value drawn by its type. Values are always text to React: never markup.
import type { Member } from "../../lib/api/types";
import { openLink } from "../../desktop";
import { Avatar, personAvatar } from "../../ui";
import {
  EMPTY_VALUE,
  isEmptyValue,
  linkOf,
  optionColor,
  personName,
  valueText,
  type ReadContext,
} from "./logic";
import type { FieldDef } from "./model";

function Chip({ def, value }: { def: FieldDef | undefined; value: unknown }) {
  return (
    <span className="pm-data-chip" data-tone={optionColor(def, value)}>
      {String(value)}
    </span>
  );
}

export function Person({ member }: { member: Member | undefined }) {
  const name = personName(member);
  const shown = name !== "Someone";
  return (
    <span className="pm-data-person">
      <Avatar
        size={18}
        kind={member?.kind === "agent" ? "agent" : "human"}
        {...(shown ? personAvatar(member, name) : { name })}
      />
      <span>{name}</span>
    </span>
  );
}

export interface ValueViewProps {
  value: unknown;
  def: FieldDef | undefined;
  ctx: ReadContext;
}

export function ValueView({ value, def, ctx }: ValueViewProps) {
  if (isEmptyValue(value)) return <span className="pm-data-empty">{EMPTY_VALUE}</span>;
  switch (def?.type) {
    case "select":
      return <Chip def={def} value={value} />;
    case "multi_select":
      return (
        <span className="pm-data-chips">
          {(Array.isArray(value) ? value : [value]).map((v, i) => (
            <Chip key={`${String(v)}-${i}`} def={def} value={v} />
          ))}
        </span>
      );
    case "person":
      return <Person member={ctx.member(String(value))} />;
    case "url": {
      const href = linkOf(value);
      const text = valueText(value, def, ctx);
      if (!href) return <span>{text}</span>;
      return (
        <a
          className="pm-data-link"
          href={href}
          onClick={(e) => {
            e.preventDefault();
            e.stopPropagation();
            openLink(href);
          }}
        >
          {text}
        </a>
      );
    }
    default:
      return <span>{valueText(value, def, ctx)}</span>;
  }
}
