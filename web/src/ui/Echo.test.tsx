import { render } from "@testing-library/react";
import { Echo, EchoText } from "./Echo";

const LONG = `https://${"a".repeat(3000)}.example.com`;

describe("Echo", () => {
  it("shows a short value as it is, with no tooltip", () => {
    const { container } = render(<Echo value="team.example.com" />);
    expect(container.textContent).toBe("team.example.com");
    expect(container.querySelector("[title]")).toBeNull();
  });

  it("cuts a long value in the middle and keeps the whole of it in the tooltip", () => {
    const { container } = render(<Echo value={LONG} />);
    const shown = container.querySelector("[title]")!;
    expect(shown.getAttribute("title")).toBe(LONG);
    expect(shown.textContent).toMatch(/^https:\/\/a+…a+\.example\.com$/);
    expect(shown.textContent!.length).toBeLessThan(100);
  });
});

describe("EchoText", () => {
  it("cuts only the typed value in a message, leaving the sentence whole", () => {
    const text = `No Pellmora server answered at ${LONG}. Check the address.`;
    const { container } = render(<EchoText text={text} values={[LONG, LONG.slice(8)]} />);
    expect(container.textContent).toMatch(
      /^No Pellmora server answered at https:\/\/a+…a+\.example\.com\. Check the address\.$/,
    );
    expect(container.querySelectorAll("[title]")).toHaveLength(1);
    expect(container.querySelector("[title]")!.getAttribute("title")).toBe(LONG);
  });
});
