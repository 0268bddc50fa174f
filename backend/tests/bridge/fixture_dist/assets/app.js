// A fixture script: quotes ' " and a backslash \ survive packing unchanged.
const greeting = "it's \"packed\"";
document.getElementById("root").textContent = greeting + " \u2028 done";
