// The price table for runtimes that report no cost, and its editor (workspace owners).
export { PricesSection, type PricesSectionProps } from "./PricesSection";
