namespace fl { void FrostalooGamePlaceholder() {} }
